#pragma once
// The upload dialog: the kind of file to make and send to the service.

class QWidget;

constexpr const char* UPLOAD_DIALOG_TITLE = "アップロード";
constexpr const char* AVI_NOT_FOR_PHONES_MESSAGE = "このフォーマットのファイルは携帯に転送できません。";

// The chosen row of the upload kinds (0 = swf ... 4 = 3g2); -1 when the dialog was closed.
// The AVI row is refused with a message and the dialog stays open.
int ChooseUploadKind(QWidget* parent);
