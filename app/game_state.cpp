/*
 * Defines the one process-wide game state object that other code shares.
 */
#include "app/game_state.h"

GameState gameState;
