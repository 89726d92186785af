#pragma once
// The general error table shared by the low-level file and memory routines of both programs.
// A general error is shown at once, in a box on top of every window, as "GENE%08X %s".

#include <cstdint>
#include <string>

enum GeneralErrorCode : uint32_t {
  GENE_NO_MEMORY = 0x01000002,
  GENE_SLOW = 0x01000004,
  GENE_FILE_NOT_FOUND = 0x01000005,
  GENE_BAD_HEX = 0x01000006,
  GENE_CANNOT_OPEN = 0x01000007,
  GENE_DATA_TOO_LARGE = 0x0100000A,
  GENE_BAD_PARAMETER = 0x0100000B,
  GENE_NO_CURRENT_FOLDER = 0x0100000C,
  GENE_FILE_SIZE = 0x0100000D,
  GENE_METER = 0x0100000E,
  GENE_ARRANGE_1 = 0x0100000F,
  GENE_ANALYSIS = 0x01000010,
  GENE_ARRANGE_2 = 0x01000011,
  GENE_BPM = 0x01000012,
  GENE_TEMPO = 0x01000013,
};

// The message text of a code; codes not in the table get the default text.
std::string GeneralErrorText(uint32_t code);

// Shows the message through the Ui service and returns when the box is closed.
void ShowGeneralError(uint32_t code);
