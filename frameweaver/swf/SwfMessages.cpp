/*
 * Shows the builder's messages; of its error codes, only the JPEG one is given a text here.
 */
#include "frameweaver/swf/SwfMessages.h"

#include "common/ClassMessage.h"
#include "platform/ui/Ui.h"

void ShowSwfBuilderError(int code) {
  ShowClassMessage("CSwfBuilder::Error", {{SWF_ERROR_NOT_JPEG, SWF_NOT_JPEG_MESSAGE}}, code);
}

void ShowNotImplemented() {
  platform::CurrentUi().ShowMessage(SWF_NOT_IMPLEMENTED_MESSAGE, platform::MessageStyle::Ok);
}
