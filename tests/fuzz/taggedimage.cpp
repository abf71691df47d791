// Opens arbitrary bytes as a tagged data file and reads what a graph, the details panel
// and an export read of it: every measurement at the first and last samples and a few
// between, the sensors' raw fields, the times, the texts and the description tree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "datamodel/HeritageBuilders.h"
#include "datamodel/NAryTree.h"
#include "datamodel/TagCatalogue.h"
#include "datamodel/TaggedFile.h"

using namespace pallix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetTagCataloguePath(PALLIX_TAGLIST_FILE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TaggedFile image;
    if (image.SetImage(static_cast<std::uint32_t>(size), data) != 0) return 0;
    (void)image.GetDescription();
    (void)image.GetModelName();
    (void)image.GetSerialText();
    (void)image.GetLaunchTime();
    const std::uint32_t count = image.GetSampleCount();
    // Both ends and a stride between them, so that long memories stay quick.
    std::vector<std::uint32_t> samples;
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 4); ++i) samples.push_back(i);
    for (std::uint32_t i = 4; i + 4 < count; i += std::max<std::uint32_t>(count / 16, 1))
        samples.push_back(i);
    for (std::uint32_t i = count > 4 ? count - 4 : 0; i < count; ++i) samples.push_back(i);
    for (const std::uint32_t i : samples) {
        (void)image.GetSampleLocalTime(i);
        for (int s = 0; s < image.GetSensorCount(); ++s) (void)image.GetSensorValue(i, s);
        for (int m = 0; m < image.GetMeasurementCount(); ++m) (void)image.GetMeasurementValue(i, m);
    }
    std::vector<std::uint8_t> block;
    (void)image.BuildUserArea(block);
    for (int m = 0; m < std::min(image.GetMeasurementCount(), 3); ++m) {
        CNAryNode root(CSeriesHeritageData{});
        // The tree reads every sample; keep long memories out of it.
        if (count <= 4096) BuildHeritageTree(root, image, m);
    }
    return 0;
}
