// A stand-in for a file manager under the X server of a window test: a small window that the
// pointer drags the files named on its command line out of, over the X drag and drop protocol,
// as a file manager does. It runs until it is closed.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource final : public QLabel {
 public:
  explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
    setWindowTitle(QStringLiteral("drag source"));
    setText(QStringLiteral("%1 file(s)").arg(files_.size()));
    setAlignment(Qt::AlignCenter);
    resize(160, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    auto* files = new QMimeData;
    files->setUrls(files_);
    auto* drag = new QDrag(this);
    drag->setMimeData(files);
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
  }

 private:
  QList<QUrl> files_;
  QPoint pressedAt_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QList<QUrl> files;
  for (int i = 1; i < argc; ++i) files << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
  DragSource source(files);
  source.show();
  return application.exec();
}
