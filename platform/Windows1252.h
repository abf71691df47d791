// Texts from loggers and data files are single Windows-1252 bytes; the windows show them
// through that code page.
#pragma once

#include <QString>
#include <string>

namespace pallix::platform {

QString FromWindows1252(const std::string& text);

}  // namespace pallix::platform
