#pragma once
// The service's form protocol: endpoint paths, request bodies and the answer "size,address".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr const char* UPLOAD_PATH = "/work/get_file.php";
constexpr const char* CONVERT_PATH = "/Cadenza/Convert/avi23gp/convert.php";
constexpr const char* SERVICE_AGENT = "Frameweaver";

constexpr size_t ANSWER_SIZE_TEXT_MAX = 255;
constexpr size_t ANSWER_ADDRESS_MAX = 259;

struct ServerAnswer {
  std::string sizeText;  // before the first comma, at most 255 characters
  std::string address;   // everything after it, at most 259 characters, kept as it is
  uint32_t size = 0;     // the decimal value of the size text
};

// Splits the body of an answer; the body ends at its first zero byte. Without a comma the
// whole body is the size text and the address is empty.
ServerAnswer ParseServerAnswer(std::span<const uint8_t> body);

// A form value as the service reads it: sent as it is, except that '%', '&' and '=' are
// written as %25, %26 and %3D so that a file name cannot end its field or start another.
std::string FormValue(std::string_view value);

// "name=%s&data=" and the Base64 text.
std::string UploadBody(std::string_view name, std::string_view base64);
// "name=%s&type=%s&s=%s&data=" and the Base64 text.
std::string ConversionBody(std::string_view name, std::string_view type, std::string_view frameSize,
                           std::string_view base64);
// "del=%s".
std::string DeletionBody(std::string_view address);

// The AVI's frame size as "%dx%d": the stage, turned for a portrait stage (whose frames are
// rendered transposed).
std::string FrameSizeText(int stageWidth, int stageHeight, int portrait);
