// Files dropped on a window from the desktop: a drag that carries them is taken, and the
// drop gives their local paths in the order dropped.
#pragma once

#include <QStringList>

class QDragEnterEvent;
class QDropEvent;

namespace pallix {

void AcceptFileDrag(QDragEnterEvent* event);
QStringList TakeDroppedFiles(QDropEvent* event);

}  // namespace pallix
