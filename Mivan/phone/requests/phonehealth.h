#pragma once

// The paired phone as a source of the latest health (wearables/latesthealth.h): on while the
// link is switched on and a paired phone is connected; a pull asks every phone in a session for
// its Apple Health data and waits for a batch at most kHealthAskLimit. It never fails: a pull
// that got nothing logs why (the connection dropped, no answer in time, the batch couldn't be
// saved).

#include "phone/linkservice.h"
#include "wearables/latesthealth.h"

namespace mivel {
class SettingsStore;
}

namespace mivel::phone {

inline constexpr auto kPhoneHealthSourceName = "Apple Health on the phone";

// The service, phones and settings outlive the source's use (the health area asks for it at
// each pull; the phone area shuts down after it).
[[nodiscard]] wearables::LatestHealth::Source phoneHealthSource(LinkService &link, PairedPhones &phones,
                                                                SettingsStore &settings,
                                                                std::chrono::milliseconds limit = kHealthAskLimit);

} // namespace mivel::phone
