#include "platform/ui/events.h"

#include <QCoreApplication>
#include <QEvent>

namespace sr::ui {

int DoEvents()
{
    if (!QCoreApplication::instance())
        return 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}

} // namespace sr::ui
