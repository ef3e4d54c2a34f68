// Cuts the ties from a frame's widgets back to the frame before the frame goes (see the header).
#include "FrameTeardown.h"

#include "DataAwareEditors.h"

#include <QWidget>

void ReleaseFrameHandlers(QWidget *frame)
{
    for (QObject *child : frame->findChildren<QObject *>()) {
        QObject::disconnect(child, nullptr, frame, nullptr);
        child->removeEventFilter(frame);
        if (auto *events = dynamic_cast<TDBEditorEvents *>(child))
            *events = TDBEditorEvents{};
    }
}
