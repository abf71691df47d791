// A language resource library: Pallix loads it by name and reads no text of its own from
// it; its contents are ours to choose, and it carries none yet.
extern "C" int PallixLanguageResources() { return 0; }
