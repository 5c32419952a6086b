// The process-wide game state.
#include "app/play/game_state.h"

GameState gameState;
