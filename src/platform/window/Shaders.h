#pragma once
// GLSL sources. The bodies stay within what GLSL ES 3.00 can express; only the header line
// differs between desktop GL 3.3 and an ES/WebGL 2 build.
namespace swish::shaders {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kHeader = "#version 330 core\n";
#endif

// Lit meshes: one directional light plus a sky/ground ambient, per pixel.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uEye;
uniform vec4 uLight;   // xyz: unit vector towards the light, w: diffuse strength
uniform vec3 uSky;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    // Light the side that faces the viewer, so planes and mirrored objects look right.
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    vec3 ambient = mix(uGround, uSky, 0.5 + 0.5 * n.y);
    float diffuse = uLight.w * max(dot(n, uLight.xyz), 0.0);
    fragColor = vec4(clamp(uColor.rgb * (ambient + diffuse), 0.0, 1.0), uColor.a);
}
)";

// Coloured, atlas-textured triangles: UI, text, particles, sprites, the fade cover.
inline constexpr const char* kBatchVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kBatchFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

}  // namespace swish::shaders
