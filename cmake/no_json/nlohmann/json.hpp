// The engine core knows no data format; this stand-in stops the build.
#error "nlohmann/json.hpp is for the data layer (src/platform/data/) and above, never the core"
