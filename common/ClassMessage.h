#pragma once
// The per-class message convention: each class that reports its own errors has one message
// function taking a small code. Known codes show their text; any other code shows the
// function's own name ("CPackData::ErrorMsg") so the place is still known.

#include <initializer_list>
#include <string>

struct ClassMessageRow {
  int code;
  const char* text;
};

std::string ClassMessageText(const char* functionName, std::initializer_list<ClassMessageRow> rows,
                             int code);

// Shows the text in a plain OK box and returns when it is closed.
void ShowClassMessage(const char* functionName, std::initializer_list<ClassMessageRow> rows,
                      int code);
