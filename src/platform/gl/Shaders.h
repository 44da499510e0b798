#pragma once
// GLSL sources. The bodies stay within what GLSL ES 3.00 can express; only the header line
// differs between desktop GL 3.3 and an ES/WebGL 2 build.
//
// Colours are authored in sRGB. The lit shaders decode them, light in linear space and
// encode the result themselves at the end (the framebuffer is plain RGBA8 on every platform),
// so blending of UI and effects over the picture happens in sRGB, as designers expect.
namespace swish::shaders {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kHeader = "#version 330 core\n";
#endif

// The mesh shader's shading variants, each its own program: the shader compiled with LOOK
// defined to the number. A software rasteriser runs every branch of a shader, taken or not,
// so one shader with all of them would cost all of them on every pixel. 0 is plain painted;
// the game says which authored look uses which (Drawing::addLook): 1 a sewn ball, 2 the
// court's floor, 3 the backboard, 4 the stands, 5 metal, 6 fire, 7 the lit ceiling.
inline constexpr int kShadingCount = 8;

inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMatrix;
#ifdef REACH
uniform vec3 uReach;
#endif
out vec3 vNormal;
out vec3 vWorld;
out vec3 vLocal;
out vec3 vShadow;
void main() {
#ifdef REACH
    // The stands drawn in parts while the backdrop is kept (BackdropPass.cpp): held between two
    // heights (x, y), the live LED ribbon and the laid wall above and below it, which meet
    // exactly at the same clamped corners; or (z > 0) the skirt a box wall hangs from its foot,
    // z deep, the top corners on the foot's. (-max, max, 0): as authored.
    vec3 corner = uReach.z > 0.0 ? vec3(aPosition.x, -0.5, aPosition.z) : aPosition;
    vec4 world = uModel * vec4(corner, 1.0);
    world.y = clamp(world.y - (aPosition.y < 0.0 ? uReach.z : 0.0), uReach.x, uReach.y);
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
#endif
    vWorld = world.xyz;
    vLocal = aPosition;
    vNormal = uNormalMatrix * aNormal;
    // Looked up a little off the surface, so a curved caster does not shadow itself in blotches.
    // The light's projection is orthographic: no divide, and the map's coordinates are linear
    // across a triangle, so they are worked out here once per vertex.
    vShadow = (uLightViewProj * (world + vec4(normalize(vNormal) * 0.06, 0.0))).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * world;
}
)";

// One key light with a soft shadow, a cool-from-above / warm-from-the-floor ambient, Blinn
// specular, and a look per surface drawn from generated textures and a little geometry.
inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vLocal;
in vec3 vShadow;
uniform vec4 uColor;       // linear (decoded once on the CPU), alpha as authored
uniform vec3 uScale;       // the object's size: local patterns in world units
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec2 uFog;         // distance where fog starts, density
uniform vec3 uViewport;    // 1/width, 1/height, vignette strength
uniform float uTime;
uniform float uDim;        // the arena's lights, dimmed during the slow-motion fire ball
uniform vec4 uCourt;       // basket centre x, z on the floor; baseline z; three-point radius
uniform highp sampler2DShadow uShadowMap;
uniform sampler2D uWood;
uniform sampler2D uGrain;
out vec4 fragColor;

const float kWoodTile = 6.0;

// x^(1/2.2) to within 0.8/255 over 0..1 from square roots, which a software rasteriser does
// in one instruction where pow costs a logarithm and an exponential on every channel.
vec3 toSrgb(vec3 c) {
    vec3 s = sqrt(clamp(c, 0.0, 1.0));
    return 0.974455 * s + 0.0852759 * sqrt(s) - 0.0608219 * (s * s);
}

// x^n as e^(n(x - 1)): the same near 1, where a highlight is, and both vanish away from it.
float highlight(float x, float n) { return exp2((x - 1.0) * n * 1.442695); }

float lineMask(float d, float halfWidth) {
    float w = max(fwidth(d), 1e-4);
    return 1.0 - smoothstep(halfWidth - w, halfWidth + w, abs(d));
}

float shadowAt(vec3 n) {
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008;
// One fetch: the sampler compares and filters the four nearest texels (2x2 PCF); the
    // contact shadow under each ball adds the wide soft part.
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}

vec3 courtFloor(out float gloss) {
    vec3 wood = texture(uWood, vWorld.xz / kWoodTile).rgb;
    vec2 q = vec2(vWorld.x - uCourt.x, vWorld.z);
    float base = uCourt.z, rim = uCourt.y, r3 = uCourt.w;
    float ax = abs(q.x);
    float keyHalf = 2.4, ftZ = base - 7.0, side = 13.0, midZ = base - 26.0;
    bool court = q.y <= base;  // on the court's side of the baseline
    float inKey = ax <= keyHalf && q.y >= ftZ && court ? 1.0 : 0.0;
    vec3 paint = mix(wood, vec3(0.004, 0.03, 0.2) * (0.75 + 0.4 * wood.r), 0.95);
    vec3 c = mix(wood, paint, inKey);
    // The distance to the nearest line, so one edge filter draws them all: the three-point arc
    // with its corner lines, the baseline, the sidelines, the key with its free-throw circle,
    // the arc under the basket, and far up the court the half-way line and the centre circle.
    const float kNone = 1e3;
    float d = court ? abs(q.y < rim ? length(vec2(q.x, q.y - rim)) - r3 : ax - r3) : kNone;
    d = min(d, ax <= side ? abs(q.y - base) : kNone);
    d = min(d, court ? abs(ax - side) : kNone);
    d = min(d, min(abs(ax - keyHalf) + max(max(ftZ - q.y, q.y - base), 0.0), abs(q.y - ftZ) + max(ax - keyHalf, 0.0)));
    d = min(d, abs(length(vec2(q.x, q.y - ftZ)) - keyHalf));
    d = min(d, q.y <= rim ? abs(length(vec2(q.x, q.y - rim)) - 1.25) : kNone);
    d = min(d, abs(length(vec2(q.x, q.y - midZ)) - 3.0));
    d = min(d, ax <= side ? abs(q.y - midZ) : kNone);
    // Capped: where one line ends and the distance jumps to another, no grey smear.
    float w = clamp(fwidth(d), 1e-4, 0.1);
    float lines = 1.0 - smoothstep(0.05 - w, 0.05 + w, d);
    c = mix(c, vec3(0.93, 0.90, 0.84), lines);
    gloss = 1.0;
    return c;
}

vec3 ballSurface(vec3 base, out float gloss) {
    // The seams' frame is turned off the ball's axes, so the face the player sees at rest
    // shows a panel with a side loop beside it rather than a cross of seams.
    vec3 l = normalize(vLocal);
    vec3 s = vec3(dot(l, vec3(0.7071, 0.0, -0.7071)), dot(l, vec3(-0.4082, 0.8165, -0.4082)),
                  dot(l, vec3(0.5774, 0.5774, 0.5774)));
    // Two great circles and two side loops, the way a ball is sewn.
    float seam = min(min(abs(s.x), abs(s.y)), abs(length(s.xy) - 0.72));
    float m = lineMask(seam, 0.018);
    vec3 a = abs(s);
    vec2 uv = a.x > a.y && a.x > a.z ? s.yz : (a.y > a.z ? s.xz : s.xy);
    float g = texture(uGrain, uv * 4.5).r;
    gloss = 0.4 + 0.6 * g;
    vec3 c = base * (0.9 + 0.12 * g);
    return mix(c, vec3(0.015), m);
}

vec3 backboard(vec3 base) {
    vec2 p = vLocal.xy * uScale.xy;
    vec2 h = uScale.xy * 0.5;
    float border = 0.08;
    float edge = max(step(h.x - border, abs(p.x)), step(h.y - border, abs(p.y)));
    // The shooting square: its foot on the rim's height, centred over the basket.
    vec2 sq = vec2(0.65, 0.45), sqc = vec2(0.0, -0.3);
    vec2 d = abs(p - sqc) - sq;
    float box = lineMask(max(d.x, d.y), 0.035);
    float m = max(edge, box) * step(0.49, abs(vLocal.z));
    return mix(base, vec3(0.01), m);
}

vec3 arenaWall(vec3 n, out float glow) {
    float u = abs(n.z) > 0.5 ? vWorld.x : vWorld.z;
    float y = vWorld.y;
    // Dark stands: rows of seats as faint stripes, panel seams, darker towards the roof.
    vec3 c = vec3(0.012, 0.016, 0.04) * (0.8 + 0.4 * step(0.5, fract(y * 2.2)) * step(1.8, y));
    c *= 1.0 - 0.6 * lineMask(fract(u / 3.0 + 0.5) - 0.5, 0.008);
    c = mix(c, vec3(0.003, 0.004, 0.012), smoothstep(2.5, 8.0, y));
    // An LED ribbon board along the stands, cyan with orange ticks, and banners above it.
    float band = step(1.0, y) * step(y, 1.6);
    float tick = step(0.8, fract(u * 0.2));
    vec3 ribbon = mix(vec3(0.05, 0.45, 0.95), vec3(1.0, 0.42, 0.06), tick);
    // A travelling shimmer; a triangle wave rounded off, far cheaper than sin per pixel.
    float wave = abs(fract(u * 0.143 - uTime * 0.318) * 2.0 - 1.0);
    glow = band * (0.6 + 0.4 * wave * wave * (3.0 - 2.0 * wave));
    c = mix(c, ribbon, band);
    float bx = fract(u / 8.0 + 0.25);
    float drop = 6.2 - 0.8 * step(0.5, fract(u / 16.0));
    float banner = step(0.44, bx) * step(bx, 0.56) * step(drop, y) * step(y, 8.6);
    vec3 bannerColour = mix(vec3(0.85, 0.32, 0.05), vec3(0.9, 0.65, 0.15), step(0.5, fract(u / 16.0 + 0.1)));
    c = mix(c, bannerColour * 0.35, banner);
    glow = max(glow, banner * 0.25);
    return c;
}

vec3 ceilingLights(out float glow) {
    // Rows of round floodlights on dark trusses.
    vec2 g = fract(vWorld.xz / vec2(4.0, 5.0)) - 0.5;
    float lamp = 1.0 - smoothstep(0.05, 0.09, length(g * vec2(4.0, 5.0)) / 4.0);
    float fall = max(1.0 - dot(g, g) * 12.0, 0.0);
    float halo = fall * fall * fall * 0.25;
    float truss = max(lineMask(g.y, 0.015), lineMask(g.x, 0.004));
    glow = lamp + halo;
    return mix(vec3(0.003, 0.004, 0.01) + vec3(0.02, 0.025, 0.04) * truss + vec3(1.0, 0.9, 0.7) * halo,
               vec3(1.0, 0.96, 0.88) * 3.0, lamp);
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / dist;
    // Light the side that faces the viewer, so planes and mirrored objects look right.
    if (dot(n, v) < 0.0) n = -n;

    vec3 albedo = uColor.rgb;
    float gloss = 0.25, shininess = 24.0, emissive = 0.0, specular = 0.06;
#if LOOK == 1
    albedo = ballSurface(albedo, gloss);
    shininess = 70.0;
    specular = 0.3;
#elif LOOK == 2
    albedo = courtFloor(gloss);
    shininess = 50.0;
    specular = 0.25;
#elif LOOK == 3
    albedo = backboard(albedo);
    gloss = 0.5;
    shininess = 60.0;
#elif LOOK == 4
    albedo = arenaWall(n, emissive);
    gloss = 0.0;
#elif LOOK == 5
    gloss = 1.2;
    shininess = 80.0;
#elif LOOK == 7
    albedo = ceilingLights(emissive);
    gloss = 0.0;
#endif

    vec3 colour;
#if LOOK == 6
    // The fire ball: a white-hot core, flames licking across the surface.
    vec3 s = normalize(vLocal);
    float flick = 0.5 + 0.5 * sin(s.y * 9.0 - uTime * 14.0 + sin(s.x * 7.0 + uTime * 9.0) * 2.0);
    float rimLight = 1.0 - max(dot(n, v), 0.0);
    colour = mix(vec3(1.0, 0.95, 0.7), vec3(1.0, 0.35, 0.04), clamp(rimLight * 1.3 + 0.25 * flick, 0.0, 1.0)) * 2.2;
#else
    float sun = max(dot(n, uToLight), 0.0);
#if LOOK == 1
    // A ball's own terminator is its shading; only the rest takes the map's shadows.
    float shade = 1.0;
#elif LOOK == 4 || LOOK == 7
    float shade = 1.0;  // nothing stands between the floodlights and the stands
#else
    float shade = sun > 0.0 ? shadowAt(n) : 0.0;
#endif
    vec3 ambient = mix(uGround, uSky, 0.5 + 0.5 * n.y);
    colour = albedo * (ambient + uLightColor * sun * shade);
#if LOOK != 4 && LOOK != 7
    vec3 h = normalize(uToLight + v);
    float spec = highlight(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0;
    colour += uLightColor * spec * specular * gloss * shade * sun;
#endif
#if LOOK == 2
    // The varnish: the dark arena mirrored at grazing angles.
    float grazing = 1.0 - max(dot(n, v), 0.0);
    grazing *= grazing;
    float fres = grazing * grazing;
    colour = mix(colour, uFogColor * 1.5, fres * 0.5);
#endif
    colour *= uDim;
    colour += albedo * emissive * (0.6 + 0.4 * uDim);
#endif
    float fog = 1.0 - exp(-max(dist - uFog.x, 0.0) * uFog.y);
    colour = mix(colour, uFogColor * uDim, fog);
    // A soft exposure curve: highlights roll off instead of clipping.
    colour = 1.0 - exp(-colour * 1.6);
    vec2 sp = gl_FragCoord.xy * uViewport.xy - 0.5;
    colour *= 1.0 - uViewport.z * dot(sp, sp);
    fragColor = vec4(toSrgb(colour), uColor.a);
}
)";

// The kept backdrop laid back where the walls and the roof are: the resolved colour of the
// pixel, the same at each of its samples. Drawn with kMeshVertex, so depth is the meshes' own.
inline constexpr const char* kBackdropFragment = R"(
uniform sampler2D uBackdrop;
out vec4 fragColor;
void main() { fragColor = vec4(texelFetch(uBackdrop, ivec2(gl_FragCoord.xy), 0).rgb, 1.0); }
)";

// The shadows of a sphere on the floor, drawn over the lit floor as a darkening quad around
// them, so they cost the pixels they cover rather than a loop over every sphere on every floor
// pixel. aShape carries the sphere (centre, radius); the quad lies on the floor.
inline constexpr const char* kBallShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aShape;
uniform mat4 uMatrix;
out vec3 vWorld;
out vec4 vBall;
void main() {
    vWorld = aPosition;
    vBall = aShape;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kBallShadowFragment = R"(
in vec3 vWorld;
in vec4 vBall;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
    vec3 d = vBall.xyz - vWorld;
    float r = vBall.w;
    // The sky the sphere hides (x^1.5 as x*sqrt(x), far cheaper than pow on a software
    // rasteriser), and the key light: how close the ray towards the light passes its centre,
    // the edge softening with height.
    float q = dot(d, d) + 0.05;
    float open = 1.0 - clamp(1.6 * r * r * max(d.y, 0.0) / (q * sqrt(q)), 0.0, 0.85);
    float along = dot(d, uToLight);
    float miss = sqrt(max(dot(d, d) - along * along, 0.0));
    float soft = 0.15 * r + 0.04 * along;
    float lit = along > 0.0 ? smoothstep(r - soft, r + soft, miss) : 1.0;
    // Most of the floor's light is the key light's: the sky's share dims with what is hidden
    // of the sky, the key light's with both. Over the encoded picture, so encoded too.
    float k = 0.2 * mix(1.0, open, 0.9) + 0.8 * lit * mix(1.0, open, 0.5);
    fragColor = vec4(vec3(sqrt(k) * (1.0 + 0.1 * (1.0 - k))), 1.0);
}
)";

// Depth only, from the light.
inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

inline constexpr const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Coloured, textured triangles: UI, text, particles, trails, the fade cover. A negative u
// means untextured. Shapes (rounded rectangles, discs, soft shadows) come from a signed
// distance: aShape is the point relative to the shape's centre and the shape's half size,
// aRound its corner radius and the width of its soft edge (0: no shape, the quad itself).
inline constexpr const char* kBatchVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aRound;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec2 vRound;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vRound = aRound;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kBatchFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec2 vRound;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
    if (vRound.y > 0.0) {
        vec2 q = abs(vShape.xy) - vShape.zw + vRound.x;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRound.x;
        a *= 1.0 - smoothstep(-vRound.y, vRound.y, d);
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// A label's outline and drop shadow, every glyph in one quad: the glyph's coverage stamped at
// each offset of uStamps (a uv offset and the stamp's weight), as many layers of one colour
// blended over each other would leave it, but blended once. Each stamp covers only the glyph's
// own box of the atlas (aShape: s0, t0, s1, t1), as a stamped quad would. The quad reaches
// past the glyph by the outline's width; its uv runs on past the box.
inline constexpr int kMaxStamps = 97;  // a drop shadow and four rings of at most 24

inline constexpr const char* kOutlineFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uAtlas;
uniform vec3 uStamps[MAX_STAMPS];
uniform int uStampCount;
out vec4 fragColor;
void main() {
    float clear = 1.0;
    for (int i = 0; i < uStampCount; ++i) {
        vec2 uv = vUv - uStamps[i].xy;
        vec2 inside = step(vShape.xy, uv) * step(uv, vShape.zw);
        clear *= 1.0 - vColor.a * uStamps[i].z * inside.x * inside.y * textureLod(uAtlas, uv, 0.0).r;
    }
    fragColor = vec4(vColor.rgb, 1.0 - clear);
}
)";

// The window's UI layer (premultiplied, the window's size) laid over the frame where it covers.
inline constexpr const char* kUiLayerFragment = R"(
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

// A full-screen triangle, for the passes that cover the window.
inline constexpr const char* kFullScreenVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

#ifndef __EMSCRIPTEN__
// The multisampled frame averaged onto the window by a full-screen triangle. A software
// rasteriser compiles the shader it resolves a blit with on the first frame, which costs a
// start-up about a tenth of a second; this one comes from its shader cache like ours. One
// program per sample count: a fixed count unrolls, which a software rasteriser runs faster.
inline constexpr const char* kResolveVertex = kFullScreenVertex;

inline constexpr const char* kResolveFragment = R"(
uniform sampler2DMS uFrame;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(uFrame, p, 0);
    for (int i = 1; i < SAMPLES; ++i) sum += texelFetch(uFrame, p, i);
    fragColor = sum * (1.0 / float(SAMPLES));
}
)";
#endif

// A scene drawn smaller than the window, stretched over it with bilinear filtering.
inline constexpr const char* kUpscaleFragment = R"(
uniform sampler2D uScene;
uniform vec2 uSize;  // 1 / the window's width and height
out vec4 fragColor;
void main() { fragColor = texture(uScene, gl_FragCoord.xy * uSize); }
)";

}  // namespace swish::shaders
