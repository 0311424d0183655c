/*
 * Builds the one registry on the first call and returns that same object from then on.
 */
#include "port/settings/feature_registry.h"

namespace quillmar {

FeatureRegistry& FeatureRegistry::Instance() {
    static FeatureRegistry registry;
    return registry;
}

}  // namespace quillmar
