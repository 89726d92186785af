/*
 * Looks a code up in the caller's table, where the first matching row wins, falls back to the
 * function name, and shows the result through the current user interface.
 */
#include "common/ClassMessage.h"

#include "platform/ui/Ui.h"

std::string ClassMessageText(const char* functionName, std::initializer_list<ClassMessageRow> rows,
                             int code) {
  for (const ClassMessageRow& row : rows) {
    if (row.code == code) return row.text;
  }
  return functionName;
}

void ShowClassMessage(const char* functionName, std::initializer_list<ClassMessageRow> rows,
                      int code) {
  platform::CurrentUi().ShowMessage(ClassMessageText(functionName, rows, code),
                                    platform::MessageStyle::Ok);
}
