// Never run: linking it with every object of one room proves the room
// needs nothing from the rooms above it.
int main() { return 0; }
