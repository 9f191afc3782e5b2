# `make lint` of a game folder: describes the host's script API into the
# folder (`holmfast-pack api .`) and runs luacheck on its Lua sources with
# those globals. A game's Makefile sets what differs and includes this file:
#
#   HOLMFAST_PACK = ../holmfast/build/apps/holmfast-pack
#   include ../holmfast/scripts/lint.mk
#
# LUA_DIR is the folder of the game's scripts; LUACHECK_FLAGS adds options
# of the team's own (--max-line-length 150, --ignore 212).
HOLMFAST_PACK ?= holmfast-pack
LUACHECK ?= luacheck
LUA_DIR ?= lua
LUACHECK_FLAGS ?=

.PHONY: lint
lint:
	$(HOLMFAST_PACK) api .
	$(LUACHECK) --formatter plain --codes $(LUACHECK_FLAGS) $(LUA_DIR)
