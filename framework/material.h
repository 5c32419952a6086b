// Surface constants of the lighting model together with the program that consumes them, so one
// call uploads them before a draw. `Material` carries the ambient, diffuse and specular factors and
// the specular exponent; `TextureMaterial` adds a diffuse texture on unit 0. Uniforms the program
// lacks are skipped silently. Neither makes the program current: callers `use` it first.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "framework/shader.h"
#include "framework/texture.h"

class Material {
public:
    Material(std::shared_ptr<Shader> shader, glm::vec3 materialCoefficients, float specularAlpha);
    virtual ~Material() = default;

    // Uploads "materialCoefficients" and "specularAlpha".
    virtual void setUniforms();

    std::shared_ptr<Shader> shader;
    glm::vec3 materialCoefficients;  // ambient, diffuse, specular factors
    float specularAlpha;             // specular exponent
};

class TextureMaterial : public Material {
public:
    // The texture is required: a null texture is a programming error, reported on standard error
    // before the process aborts. A texture whose file failed to load is fine (it binds nothing).
    TextureMaterial(std::shared_ptr<Shader> shader, glm::vec3 materialCoefficients,
                    float specularAlpha, std::shared_ptr<Texture> diffuseTexture);

    // The material's uniforms, then the texture bound to unit 0 (when it loaded) and the sampler
    // "diffuseTexture" pointed at unit 0 either way.
    void setUniforms() override;

    std::shared_ptr<Texture> diffuseTexture;
};
