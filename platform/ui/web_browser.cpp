/*
 * Shows HTML in a text browser while keeping navigation in the program's hands. Navigate and
 * followLink both ask BeforeNavigate first; the former then records the location and reads local
 * files, the latter passes web and mail links to the desktop. loadResource decides which embedded
 * resources a page may have.
 */
#include "platform/ui/web_browser.h"

#include "platform/ui/shell.h"

#include <QFile>
#include <QFileInfo>

namespace sr::ui {

WebBrowser::WebBrowser(QWidget* parent) : Control<QTextBrowser>(parent) {
    // QTextBrowser then only reports a click through anchorClicked, which leads to followLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    QObject::connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& u) { followLink(u); });
}

void WebBrowser::Navigate(const QString& url) {
    const QUrl u = QUrl::fromUserInput(url);
    bool cancel = false;
    BeforeNavigate.raise(u.toString(), cancel);
    if (cancel)
        return;
    m_location = u.toString();
    if (u.isLocalFile()) {
        QFile f(u.toLocalFile());
        if (f.open(QIODevice::ReadOnly))
            setDocumentHtml(QString::fromUtf8(f.readAll()), m_location);
        else
            setHtml(QString());
    }
    // Raised for remote URLs and unreadable files too, so it does not prove that a page was shown.
    DocumentComplete.raise(m_location);
}

void WebBrowser::setDocumentHtml(const QString& html, const QString& baseUrl) {
    // Set before the HTML, because loadResource checks the page's pictures against this base.
    if (!baseUrl.isEmpty())
        document()->setBaseUrl(QUrl(baseUrl));
    setHtml(html);
}

void WebBrowser::followLink(const QUrl& url) {
    const QUrl resolved = document()->baseUrl().resolved(url);
    bool cancel = false;
    BeforeNavigate.raise(resolved.toString(), cancel);
    if (cancel)
        return;
    // Links of other schemes are still offered to BeforeNavigate, then dropped.
    if (resolved.scheme() == QLatin1String("http") || resolved.scheme() == QLatin1String("https") ||
        resolved.scheme() == QLatin1String("mailto"))
        Shell::OpenUrl(resolved.toString());
}

QVariant WebBrowser::loadResource(int type, const QUrl& name) {
    // Remote loading is off: only embedded data, and files beside a page that is itself local (a fetched page
    // may not pull in files of this machine).
    const QUrl base = document()->baseUrl();
    const QUrl u = base.resolved(name);
    if (u.scheme() == QLatin1String("data"))
        return QTextBrowser::loadResource(type, name);
    if (u.isLocalFile() && (base.isEmpty() || base.isLocalFile()))
        return QTextBrowser::loadResource(type, name);
    return QVariant();
}

} // namespace sr::ui
