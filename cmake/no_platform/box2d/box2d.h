// Game code and the engine core reach the platform libraries through src/platform/ only;
// this stand-in stops the build.
#error "box2d/box2d.h is for the platform parts of src/platform/ only: go through the engine layer"
