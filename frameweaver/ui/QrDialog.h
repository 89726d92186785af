#pragma once
// The QR dialog: the download address of an uploaded file as text and as a QR code, and the
// file's size. The caller deletes the server's copy once it has closed.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "common/skin/OffScreenPicture.h"
#include "frameweaver/server/QrView.h"

class CSkinStatic;

constexpr const char* QR_DIALOG_TITLE = "QR CODE";

class CQrDialog final : public QDialog {
 public:
  CQrDialog(const std::string& address, uint32_t size, QWidget* parent = nullptr);
  ~CQrDialog() override;

  const QrView& View() const { return view_; }

 private:
  QrView view_;
  QImage background_;
  QImage code_;
  CSkinStatic* backgroundHost_ = nullptr;
  CSkinStatic* codeHost_ = nullptr;
};
