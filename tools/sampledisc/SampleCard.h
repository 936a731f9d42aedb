#pragma once
// The sample's memory card: the save files a player of the sample would have, written into the host folder that
// the flash stand-in keeps the title's home directory in. Two profile saves, "Aster" and "Birch", each a
// profile file of the game's configured profile size holding only its header (name, list label, play time);
// neither has save games yet.

#include <string>
#include <vector>

namespace snowsample {

struct SampleCardProfile
{
    std::string name;
    std::string label;
};
// The profiles on the card, in the order the listing finds them.
const std::vector<SampleCardProfile>& SampleCardProfiles();
// Writes the card's files below folder; false when one cannot be written.
bool WriteSampleCard(const std::string& folder);

} // namespace snowsample
