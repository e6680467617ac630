#pragma once

// Makes the compiled-in window resources (dialog templates, bitmap, icon)
// available; safe to call again.
void InitQtResources();
