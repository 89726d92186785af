/*
 * Builds the whole dialog in its constructor: the address is cut to length, encoded by view_,
 * turned into a QImage and shown above read-only fields. Its OK button lives in the shared dialog
 * button table, not in the dialog, so the destructor has to empty that table.
 */
#include "frameweaver/ui/QrDialog.h"

#include <QLineEdit>
#include <QTimer>

#include "common/skin/SkinBitmaps.h"
#include "common/skin/SkinButtonBar.h"
#include "common/skin/SkinStatic.h"
#include "frameweaver/ui/DialogBitmaps.h"
#include "platform/qt/QtText.h"

namespace {

constexpr int32_t QR_BACKGROUND_BITMAP = 202;
constexpr int DIALOG_WIDTH = 433, DIALOG_HEIGHT = 234;
constexpr int VIEW_X = 140, VIEW_Y = 10, VIEW_SIDE = 100, VIEW_MARGIN = 10;
constexpr size_t MAX_ADDRESS = 259;

// COLORREF pixels of the view as a Qt picture.
QImage PictureOf(const QrPicture& picture) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      uint32_t colour = picture.At(x, y);
      // A COLORREF holds red in its low byte and blue in its third, the reverse of QRgb, so the
      // channels are taken apart: 0x000000FF becomes qRgb(255, 0, 0), pure red.
      image.setPixel(x, y, qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    }
  }
  return image;
}

}  // namespace

CQrDialog::CQrDialog(const std::string& address, uint32_t size, QWidget* parent)
    : QDialog(parent), view_(VIEW_SIDE, VIEW_SIDE, VIEW_MARGIN) {
  setObjectName(QStringLiteral("QrDialog"));
  setWindowTitle(platform::ToQString(QR_DIALOG_TITLE));
  setFixedSize(DIALOG_WIDTH, DIALOG_HEIGHT);
  // The code and the text field both use this cut string, so they show the same address; one of
  // 300 bytes is shown as its first 259.
  std::string shown = address.substr(0, MAX_ADDRESS);

  backgroundHost_ = new CSkinStatic(this);
  backgroundHost_->setGeometry(0, 0, DIALOG_WIDTH, DIALOG_HEIGHT);
  background_ = LoadSkinBitmap(QR_BACKGROUND_BITMAP);
  backgroundHost_->SetSurface(&background_);

  view_.SetText(shown);
  code_ = PictureOf(view_.Picture());
  codeHost_ = new CSkinStatic(this);
  codeHost_->setObjectName(QStringLiteral("c1039"));
  codeHost_->setGeometry(VIEW_X, VIEW_Y, VIEW_SIDE, VIEW_SIDE);
  // The surface is passed by pointer, which is why the picture is a member and not a local of the
  // constructor.
  codeHost_->SetSurface(&code_);

  auto* addressField = new QLineEdit(platform::ToQString(shown), this);
  addressField->setObjectName(QStringLiteral("c1040"));
  addressField->setReadOnly(true);
  addressField->setGeometry(20, 120, 393, 22);
  auto* sizeField = new QLineEdit(QStringLiteral("%1 byte").arg(size), this);
  sizeField->setObjectName(QStringLiteral("c1041"));
  sizeField->setReadOnly(true);
  sizeField->setGeometry(130, 150, 150, 22);

  auto* okHost = new CSkinStatic(this);
  okHost->setObjectName(QStringLiteral("c1038"));
  SkinButtonSetup ok{okHost, SkinRect{150, 195, 250, 225}, "", OK_UP_BITMAP, OK_DOWN_BITMAP, 0};
  CSkinButtonBar::DialogTable().Create([this](int32_t) { QTimer::singleShot(100, this, &QDialog::accept); },
                                       [](int32_t) {}, ok);
}

// The button's callback captures this, so it must not stay in the table after the dialog has gone.
CQrDialog::~CQrDialog() { CSkinButtonBar::DialogTable().FreeAll(); }
