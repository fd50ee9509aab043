#pragma once
namespace engine {
// Registers the user-interface and drawing components by the names templates use: "Canvas", "Image",
// "RawImage", "Text", "Button", "VerticalLayoutGroup", "SpriteRenderer", "Camera", "ParticleSystem",
// "Animator", "EventSystem", "EventTrigger".
void RegisterRenderComponents();
}  // namespace engine
