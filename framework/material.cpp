/*
 * Uploads a material's constants by uniform name to its shader. `TextureMaterial` extends the base
 * upload rather than replacing it, so a virtual call through `Material` sends the complete set.
 */
#include "framework/material.h"

#include <cstdlib>
#include <iostream>

Material::Material(std::shared_ptr<Shader> shader, glm::vec3 materialCoefficients,
                   float specularAlpha)
    : shader(std::move(shader)),
      materialCoefficients(materialCoefficients),
      specularAlpha(specularAlpha) {}

void Material::setUniforms() {
    shader->setUniform("materialCoefficients", materialCoefficients);
    shader->setUniform("specularAlpha", specularAlpha);
}

TextureMaterial::TextureMaterial(std::shared_ptr<Shader> shader, glm::vec3 materialCoefficients,
                                 float specularAlpha, std::shared_ptr<Texture> diffuseTexture)
    : Material(std::move(shader), materialCoefficients, specularAlpha),
      diffuseTexture(std::move(diffuseTexture)) {
    // `this->` matters: the parameter of the same name has been moved from and is null by now, so
    // testing it would abort on every construction.
    if (!this->diffuseTexture) {
        std::cerr << "TextureMaterial constructed without a texture" << std::endl;
        std::abort();
    }
}

void TextureMaterial::setUniforms() {
    Material::setUniforms();
    diffuseTexture->bind();  // binds nothing when the texture failed to load
    shader->setUniform("diffuseTexture", 0);
}
