#version 450
// Sharp bilinear: each picture pixel is flat over whole screen pixels and only
// the last screen pixel at each edge blends with its neighbour, so the picture
// scales to any size without blur and without uneven pixels.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 fragment;

layout(set = 2, binding = 0) uniform sampler2D picture;
layout(set = 3, binding = 0) uniform Sizes {
    vec2 size;   // picture width and height in pixels
    vec2 scale;  // whole-number enlargement per axis; (1, 1) is plain bilinear
};

void main() {
    vec2 at = uv * size;
    vec2 pixel = floor(at);
    vec2 within = at - pixel - 0.5;
    vec2 s = max(scale, vec2(1.0));
    vec2 flat_part = 0.5 - 0.5 / s;
    vec2 blend = (within - clamp(within, -flat_part, flat_part)) * s;
    vec3 colour = texture(picture, (pixel + 0.5 + blend) / size).rgb;
    fragment = vec4(colour, 1.0);
}
