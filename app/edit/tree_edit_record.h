#pragma once
// What every tree edit ends with.

class tavuDurmelin;
class tavuTree;

// Marks the tree's document and records the edit as an undo step.
void recordTreeEdit(tavuDurmelin& frame, tavuTree& tree);
