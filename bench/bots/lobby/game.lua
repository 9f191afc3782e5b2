-- A small game of the demo server's lobby, for load bots: its Main does
-- what a client does before a player acts (nothing here); players log in,
-- chat and leave through network/lobby.
game = {}

function game.Main(startType)
  print("lobby: game.Main(" .. tostring(startType) .. ")")
end
