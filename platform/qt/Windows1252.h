// Texts from loggers and data files are single Windows-1252 bytes; the windows show them
// through that code page.
#pragma once

#include <QString>
#include <string>

namespace pallix::platform {

QString FromWindows1252(const std::string& text);
// What the user types, stored in the loggers' code page; a character it lacks becomes '?'.
std::string ToWindows1252(const QString& text);

}  // namespace pallix::platform
