#include "devices/StdLogger.h"

namespace pallix {

CStdLogger::~CStdLogger() = default;

}  // namespace pallix
