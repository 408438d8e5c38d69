#pragma once
// The web view of the news page, on QTextBrowser: it shows HTML that the program fetched itself (or a local
// file) and never loads anything from the network, runs no script and follows no link inside itself. A link
// the user clicks is offered to BeforeNavigate (which may cancel it) and then opened in the desktop browser.
#include "platform/ui/control.h"
#include "platform/ui/event.h"

#include <QTextBrowser>
#include <QUrl>

namespace sr::ui {

class WebBrowser : public Control<QTextBrowser> {
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    // A local file (file: URL or path) is shown; any other URL only becomes LocationURL, and the page stays
    // as it is until the program hands its HTML over with setDocumentHtml.
    void Navigate(const QString& url);
    void setDocumentHtml(const QString& html, const QString& baseUrl = QString());
    QString LocationURL() const { return m_location; }

    Event<const QString&, bool&> BeforeNavigate; // URL, Cancel
    Event<const QString&> DocumentComplete;

    // What a click on a link does.
    void followLink(const QUrl& url);

    // Resources of the shown page: only embedded data, and files beside a local page.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_location;
};

} // namespace sr::ui
