/*
 * Defines the container image's defaulted constructor and destructor out of line.
 */
#include "datamodel/OpticFerrixFile.h"

namespace pallix {

OpticFerrixFile::OpticFerrixFile() = default;

OpticFerrixFile::~OpticFerrixFile() = default;

}  // namespace pallix
