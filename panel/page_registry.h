#pragma once
// Every page of the panel by its type: the one file that knows them all,
// above the pages, which know only their description.

#include "panel/page_description.h"

// The description of the page for a record; pages whose controls depend
// on the record (a chord's role, a note's place) read it once, here.
PageDescription describePage(PanelPageType type, const PageContext& context);
