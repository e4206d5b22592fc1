#pragma once
// The Edit menu's commands on the selected tree item, the Note submenu and
// the View menu's tree sizes.

class tavuDurmelin;

// Binds them on the main window, whose menus, tool bar, accelerators and
// tree pop-up reach them there, with the document trees' events.
void bindEditCommands(tavuDurmelin& frame);

// Those longer than a line, each beside what it works with. A text with
// the focus copies or cuts its own selection instead.
void copyItemToClipboard(tavuDurmelin& frame);
void cutItem(tavuDurmelin& frame);
void addChildItem(tavuDurmelin& frame);
void addSiblingItem(tavuDurmelin& frame);
void pasteItem(tavuDurmelin& frame);
// Every note under the selected item, by degrees of the translator's scale
// and by half-tones.
void transposeSelectedNotes(tavuDurmelin& frame, int degrees, int halfTones);
void showSelectedTreeMinimal(tavuDurmelin& frame);
void showSelectedTreeMaximal(tavuDurmelin& frame);
void showAllTreesMinimal();
