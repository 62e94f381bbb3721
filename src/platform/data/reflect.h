// Everything a type registration needs: the registry and operations of core
// (platform/core/reflection.h) and the data layer's field codecs, load context, bound calls
// and template fields. Include it in the .cpp that registers a type; headers take the light
// ones (template_ref.h, call_list.h, named_asset.h) instead.
#pragma once

#include "platform/core/reflection.h"
#include "platform/data/call_list.h"
#include "platform/data/field_codec.h"
#include "platform/data/load_context.h"
#include "platform/data/template_ref.h"
