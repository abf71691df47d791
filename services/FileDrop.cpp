/*
 * Takes drags that carry URLs and turns a drop into a list of paths.
 */
#include "services/FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace pallix {

void AcceptFileDrag(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

QStringList TakeDroppedFiles(QDropEvent* event) {
    QStringList paths;
    // URLs that are not local files are skipped, so the list can be empty.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    return paths;
}

}  // namespace pallix
