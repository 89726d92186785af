#pragma once
// The SWF builder's messages.

constexpr int SWF_ERROR_GENERAL = 0;  // shows the function's own name
constexpr int SWF_ERROR_NOT_JPEG = 2;

constexpr const char* SWF_NOT_JPEG_MESSAGE = "JPEGファイルではないか、あるいはファイルが壊れています。";
constexpr const char* SWF_NOT_IMPLEMENTED_MESSAGE = "未実装";

// "CSwfBuilder::Error" with its code's text.
void ShowSwfBuilderError(int code);

// For a record form the builder does not write (a rotated matrix, a font with layout).
void ShowNotImplemented();
