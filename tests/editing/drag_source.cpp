// A drag source for the end-to-end drop test: a small window that, when pressed, drags the file named
// on its command line with the actions named there ("move", "copy,move"), prints the action the drop
// target answered ("move", "copy", "link" or "ignore") and ends a few seconds later.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
public:
    Source(QString file, Qt::DropActions actions) : m_file(std::move(file)), m_actions(actions) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(160, 160);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_file)});
        drag->setMimeData(data);
        const Qt::DropAction done =
            drag->exec(m_actions, m_actions & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction);
        const char* name = done == Qt::MoveAction   ? "move"
                           : done == Qt::CopyAction ? "copy"
                           : done == Qt::LinkAction ? "link"
                                                    : "ignore";
        std::printf("%s\n", name);
        std::fflush(stdout);
        // The drag returns once the drop is sent; the target fetches the data afterwards, from this
        // process: stay a while to answer it.
        QTimer::singleShot(5000, qApp, &QApplication::quit);
    }

private:
    QString m_file;
    Qt::DropActions m_actions;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    Qt::DropActions actions;
    for (const QString& a : QString::fromLocal8Bit(argv[2]).split(','))
        actions |= a == "move" ? Qt::MoveAction : a == "copy" ? Qt::CopyAction : Qt::LinkAction;
    Source s(QString::fromLocal8Bit(argv[1]), actions);
    s.move(0, 0);
    s.show();
    return app.exec();
}
