// Where the shell's forms appear: centred on the screen, or on the form that owns them (the main form for
// the resident dialogs), as the class library placed its forms.
#pragma once

class QAbstractButton;
class QHeaderView;
class QWidget;

// Centres the window on the screen it is on (the primary screen before it is shown).
void CentreOnScreen(QWidget *window);
// Centres the window on its parent's window; without a parent, on the screen.
void CentreOnOwner(QWidget *window);
// The width of a button placed at a fixed place: the design's width, or what its text needs in the
// language in force where that is more, so that a longer translation is never cut.
int ButtonWidthFor(const QAbstractButton *button, int designWidth);
// Widens every shown section with a caption to what the caption needs in the language in force; a wider
// section keeps its width.
void WidenSectionsToCaptions(QHeaderView *header);
