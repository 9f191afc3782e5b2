-- Draws the demo's small UI pictures as PNG files, so that none are checked
-- in: `luajit sprites.lua OUT` writes OUT/demo/<sprite>.png (the atlas's
-- source folder, with its borders.json) and OUT/pixel.png with pixelfont.json,
-- a bitmap font of 5x7 capitals and digits whose texture also holds the
-- coin that labels print as the expression {coin}; and OUT/spark.png, a
-- particle.
local bit = require("bit")
local out = assert(arg[1], "usage: luajit sprites.lua OUT")

-- PNG: 8-bit RGBA rows in stored (uncompressed) deflate blocks.
local crcTable = {}
for n = 0, 255 do
  local c = n
  for _ = 1, 8 do c = bit.band(c, 1) ~= 0 and bit.bxor(0xEDB88320, bit.rshift(c, 1)) or bit.rshift(c, 1) end
  crcTable[n] = c
end
local function crc32(s)
  local c = 0xFFFFFFFF
  for i = 1, #s do c = bit.bxor(crcTable[bit.band(bit.bxor(c, s:byte(i)), 255)], bit.rshift(c, 8)) end
  return bit.bnot(c)
end
local function be32(v)
  return string.char(bit.band(bit.rshift(v, 24), 255), bit.band(bit.rshift(v, 16), 255),
                     bit.band(bit.rshift(v, 8), 255), bit.band(v, 255))
end
local function chunk(kind, data) return be32(#data) .. kind .. data .. be32(crc32(kind .. data)) end

local function writePng(path, w, h, pixel)
  local rows = {}
  for y = 0, h - 1 do
    local row = { "\0" }
    for x = 0, w - 1 do
      local r, g, b, a = pixel(x, y)
      row[#row + 1] = string.char(r, g, b, a)
    end
    rows[#rows + 1] = table.concat(row)
  end
  local raw = table.concat(rows)
  local blocks, a, b = { "\120\1" }, 1, 0
  for at = 1, #raw, 65535 do
    local part = raw:sub(at, at + 65534)
    local last = at + 65535 > #raw and 1 or 0
    blocks[#blocks + 1] = string.char(last, bit.band(#part, 255), bit.rshift(#part, 8),
                                      bit.band(bit.bnot(#part), 255), bit.band(bit.rshift(bit.bnot(#part), 8), 255)) .. part
  end
  for i = 1, #raw do a = (a + raw:byte(i)) % 65521; b = (b + a) % 65521 end
  blocks[#blocks + 1] = be32(bit.bor(bit.lshift(b, 16), a))
  local file = assert(io.open(path, "wb"))
  file:write("\137PNG\r\n\26\n", chunk("IHDR", be32(w) .. be32(h) .. "\8\6\0\0\0"),
             chunk("IDAT", table.concat(blocks)), chunk("IEND", ""))
  file:close()
end

local function hex(c) return tonumber(c:sub(1, 2), 16), tonumber(c:sub(3, 4), 16), tonumber(c:sub(5, 6), 16), 255 end

-- A rounded box: `edge` wide in one colour, filled with another.
local function box(size, edge, outer, inner)
  return function(x, y)
    local dx, dy = math.min(x, size - 1 - x), math.min(y, size - 1 - y)
    if dx + dy < 2 then return 0, 0, 0, 0 end
    return hex((dx < edge or dy < edge) and outer or inner)
  end
end

local function disc(size, r, g, b, soft)
  return function(x, y)
    local c = (size - 1) / 2
    local d = math.sqrt((x - c) ^ 2 + (y - c) ^ 2) / (size / 2)
    local alpha = soft and math.max(0, 1 - d) ^ 1.5 or (d < 1 and 1 or 0)
    return r, g, b, math.floor(alpha * 255)
  end
end

os.execute("mkdir -p '" .. out .. "/demo'")
writePng(out .. "/demo/window.png", 32, 32, box(32, 3, "7a8aa6", "1c2333"))
writePng(out .. "/demo/button.png", 32, 32, box(32, 3, "9cc4ff", "2f6fd6"))
writePng(out .. "/demo/row.png", 16, 16, box(16, 1, "34405a", "252d40"))
writePng(out .. "/demo/slot.png", 32, 32, box(32, 2, "c9b26b", "30333d"))
writePng(out .. "/demo/gem.png", 32, 32, function(x, y)
  local d = math.abs(x - 15.5) + math.abs(y - 15.5)
  if d > 14 then return 0, 0, 0, 0 end
  return d > 11 and 40 or 80, d > 11 and 150 or 230, d > 11 and 90 or 140, 255
end)
writePng(out .. "/demo/lock.png", 16, 16, function(x, y)
  local shackle = y < 7 and (x == 4 or x == 11 or (y < 2 and x > 4 and x < 11)) and y > 0
  local body = y >= 7 and x >= 2 and x <= 13 and y <= 14
  if shackle or body then return 230, 200, 90, 255 end
  return 0, 0, 0, 0
end)
-- The remember-me box's tick: two strokes, three pixels thick.
writePng(out .. "/demo/tick.png", 24, 24, function(x, y)
  local function near(ax, ay, bx, by)
    local dx, dy = bx - ax, by - ay
    local t = math.max(0, math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.sqrt((x - ax - t * dx) ^ 2 + (y - ay - t * dy) ^ 2) < 1.6
  end
  if near(4, 12, 9, 18) or near(9, 18, 20, 5) then return 120, 230, 140, 255 end
  return 0, 0, 0, 0
end)
-- The volume slider's knob.
writePng(out .. "/demo/knob.png", 24, 24, disc(24, 230, 200, 90))
writePng(out .. "/spark.png", 16, 16, disc(16, 255, 255, 255, true))
local borders = assert(io.open(out .. "/demo/borders.json", "w"))
borders:write('{"window": [8, 8, 8, 8], "button": [8, 8, 8, 8], "row": [4, 4, 4, 4], "slot": [8, 8, 8, 8]}\n')
borders:close()

-- The bitmap font: 64x64, glyphs in 6x8 cells, ten to a row from the top
-- left; a white texel for underlines at (63, 40); the coin in the 16x16
-- square at the bottom right.
local glyphs = {
  A = "01110 10001 10001 11111 10001 10001 10001", B = "11110 10001 10001 11110 10001 10001 11110",
  C = "01110 10001 10000 10000 10000 10001 01110", D = "11110 10001 10001 10001 10001 10001 11110",
  E = "11111 10000 10000 11110 10000 10000 11111", F = "11111 10000 10000 11110 10000 10000 10000",
  G = "01110 10001 10000 10111 10001 10001 01111", H = "10001 10001 10001 11111 10001 10001 10001",
  I = "01110 00100 00100 00100 00100 00100 01110", J = "00111 00010 00010 00010 00010 10010 01100",
  K = "10001 10010 10100 11000 10100 10010 10001", L = "10000 10000 10000 10000 10000 10000 11111",
  M = "10001 11011 10101 10101 10001 10001 10001", N = "10001 10001 11001 10101 10011 10001 10001",
  O = "01110 10001 10001 10001 10001 10001 01110", P = "11110 10001 10001 11110 10000 10000 10000",
  Q = "01110 10001 10001 10001 10101 10010 01101", R = "11110 10001 10001 11110 10100 10010 10001",
  S = "01111 10000 10000 01110 00001 00001 11110", T = "11111 00100 00100 00100 00100 00100 00100",
  U = "10001 10001 10001 10001 10001 10001 01110", V = "10001 10001 10001 10001 10001 01010 00100",
  W = "10001 10001 10001 10101 10101 10101 01010", X = "10001 10001 01010 00100 01010 10001 10001",
  Y = "10001 10001 01010 00100 00100 00100 00100", Z = "11111 00001 00010 00100 01000 10000 11111",
  ["0"] = "01110 10001 10011 10101 11001 10001 01110", ["1"] = "00100 01100 00100 00100 00100 00100 01110",
  ["2"] = "01110 10001 00001 00010 00100 01000 11111", ["3"] = "11111 00010 00100 00010 00001 10001 01110",
  ["4"] = "00010 00110 01010 10010 11111 00010 00010", ["5"] = "11111 10000 11110 00001 00001 10001 01110",
  ["6"] = "00110 01000 10000 11110 10001 10001 01110", ["7"] = "11111 00001 00010 00100 01000 01000 01000",
  ["8"] = "01110 10001 10001 01110 10001 10001 01110", ["9"] = "01110 10001 10001 01111 00001 00010 01100",
  [":"] = "00000 01100 01100 00000 01100 01100 00000", ["!"] = "00100 00100 00100 00100 00100 00000 00100",
}
local order = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:!"
local ink, table_ = {}, {}
for i = 1, #order do
  local ch = order:sub(i, i)
  local cx, cy = ((i - 1) % 10) * 6, math.floor((i - 1) / 10) * 8
  local row = 0
  for bits in glyphs[ch]:gmatch("%d+") do
    for col = 1, 5 do
      if bits:sub(col, col) == "1" then ink[(cy + row) * 64 + cx + col - 1] = true end
    end
    row = row + 1
  end
  table_[#table_ + 1] = string.format('{"code": %d, "x": %d, "y": %d, "width": 5, "height": 7, "advance": 6}',
                                      ch:byte(), cx, cy)
end
table_[#table_ + 1] = '{"code": 32, "x": 0, "y": 0, "width": 0, "height": 0, "advance": 4}'
local coin = disc(16, 240, 185, 50)
writePng(out .. "/pixel.png", 64, 64, function(x, y)
  if x >= 48 and y >= 48 then
    local r, g, b, a = coin(x - 48, y - 48)
    local rim = math.sqrt((x - 55.5) ^ 2 + (y - 55.5) ^ 2) > 5.5
    return rim and r or 255, rim and g or 225, rim and b or 120, a
  end
  if ink[y * 64 + x] or (x == 63 and y == 40) then return 255, 255, 255, 255 end
  return 255, 255, 255, 0
end)
local font = assert(io.open(out .. "/pixelfont.json", "w"))
font:write('{"name": "pixel", "size": 8, "ascent": 7, "solid": {"x": 63, "y": 40},\n "glyphs": [\n  ',
           table.concat(table_, ",\n  "), "\n ]}\n")
font:close()
