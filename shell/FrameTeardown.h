// What a frame does first in its destructor: its widgets outlive its own members (Qt destroys the children
// after the frame's destructor has run), and a focused editor still reports leaving on the way.
#pragma once

class QWidget;

// Cuts every tie from the frame's widgets back to the frame: signal connections to it (and to lambdas
// with it as context), event filters it installed, and the data-aware editors' OnChange/OnExit/OnKeyDown
// handlers, so that no order of destruction calls into the frame.
void ReleaseFrameHandlers(QWidget *frame);
