#pragma once
// Draws a model file (glTF 2.0 below the content folder) on its object. Plain data: the
// server keeps the component but never loads the file. Where the model draws, a MeshRenderer
// on the same object stays as its stand-in for bounds and is not drawn; a model that does not
// load leaves that stand-in in view.

#include <string>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class ModelRenderer : public Component {
  public:
    /// File below the content folder ("models/Monster.glb").
    std::string model;
    /// Multiplies the model's own colours.
    Vec4 color{1, 1, 1, 1};
    bool castShadows = true;
    /// Drawn into the shadow map only (a first-person body still casts its shadow).
    bool shadowsOnly = false;

    template <class V>
    void Fields(V& v) {
        v("model", model);
        v("color", color);
        v("castShadows", castShadows);
        v("shadowsOnly", shadowsOnly);
    }
};

}  // namespace survival
