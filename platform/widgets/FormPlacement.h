// Where the shell's forms appear: centred on the screen, or on the form that owns them (the main form for
// the resident dialogs), as the class library placed its forms.
#pragma once

class QWidget;

// Centres the window on the screen it is on (the primary screen before it is shown).
void CentreOnScreen(QWidget *window);
// Centres the window on its parent's window; without a parent, on the screen.
void CentreOnOwner(QWidget *window);
