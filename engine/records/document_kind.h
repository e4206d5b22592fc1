#pragma once
// The kinds of the documents under the solution root; also the index of
// each one's tab in the main window's notebook.

enum DocumentKind : int {
  noDocument = -1,
  translatorDocument = 0,
  scoreDocument = 1,
  userDocument = 2,
  hardwareDocument = 3,
};
