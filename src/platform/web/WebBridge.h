// The bridge's other end in the page: where the phone's Java side would take a record, the page's platform
// object does (Module.quarvelPlatform, web/platform.js's stand-in unless the page put its own there).
#pragma once

#include "platform/JNI_DATA.h"

// The platform object's answer to the record, or a default record when the page has none, it fails or it
// answers with no record.
JNI_DATA webPlatformCall(const JNI_DATA& data);
