// Where the tag catalogue (Taglist.xml) is found, and its loading once per process. The
// lookups themselves are CXML's (datamodel/XML.h).
#pragma once

#include <cstdint>
#include <string>

namespace pallix {

// The catalogue file; by default "PlugIns/Taglist.xml" in the running program's folder.
// Set before the first tagged file is read; a program that keeps it elsewhere says so.
void SetTagCataloguePath(std::string path);
std::string GetTagCataloguePath();
// Loads the catalogue unless it is loaded: 0, kTagNoCatalogue or kTagCatalogueBroken. Safe
// when several threads ask first at once; a failed load is tried again by the next call.
int EnsureTagCatalogue();
// Forgets the loaded catalogue, so that the next stream loads it again (tests).
void ResetTagCatalogue();
// A number written "0x…"; 0 without the prefix.
std::uint32_t ParseHexId(const char* text);

}  // namespace pallix
