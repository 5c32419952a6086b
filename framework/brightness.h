// The brightness setting as a process-wide value. Model loading multiplies the ambient coefficient
// of every material by it. It lives in the framework rather than beside the settings reader in
// app/ so that the model loader can read it without depending on the application.
#pragma once

// 1.0 until the settings file is read (app/files/settings.h).
extern float brightness;
