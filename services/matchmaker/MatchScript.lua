-- Every match-store operation, run atomically by Redis. Times are Redis's own, in milliseconds.
-- Keys: c:<id> claim {s secret digest, am minute the player was last counted in}, kept long;
-- p:<id> seat {m match id, t last seen, as second-slot the seat is counted in}, kept for the expiry;
-- m:<id> match {sv, cl, v, sr, cr, st, x matchSecret, f full since, hs/hc seen Hosting by server/client};
-- q:<version> match ids with a free client seat; a:<slot> seated players last seen in that slot;
-- s1:<minute> and s10:<ten minutes> activity counters {p distinct players, g games}.
local prefix, expireMs, claimMs, formingMs = ARGV[1], tonumber(ARGV[2]), tonumber(ARGV[3]), tonumber(ARGV[4])
local deadline, op = tonumber(ARGV[5]), ARGV[6]
local id, given, newDigest = ARGV[7], ARGV[8], ARGV[9]
local freshIds = {ARGV[10], ARGV[11]}
local version, newMatchSecret = ARGV[12], ARGV[13]
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
-- The server has answered 503 by now: what it asked must not happen.
if now > deadline then return {'late'} end

-- Seated players are counted per slot of a tenth of the expiry; the sum of the last ten slots is active.
local slotMs = math.max(1, math.ceil(expireMs / 10))
local slot = math.floor(now / slotMs)

local function text(n) return string.format('%d', n) end
local function claimKey(p) return prefix .. 'c:' .. p end
local function playerKey(p) return prefix .. 'p:' .. p end
local function matchKey(m) return prefix .. 'm:' .. m end
local function queueKey(v) return prefix .. 'q:' .. v end
local function slotKey(s) return prefix .. 'a:' .. text(s) end

local function alive(p, m)
  if not p or p == '' then return false end
  local rec = redis.call('HMGET', playerKey(p), 'm', 't')
  if not rec[1] or rec[1] ~= m then return false end
  return now - tonumber(rec[2]) < expireMs
end

local function uncount(p)
  local counted = redis.call('HGET', playerKey(p), 'as')
  if counted and counted ~= '' and slot - tonumber(counted) < 10 then
    redis.call('DECR', slotKey(tonumber(counted)))
  end
  return counted
end

-- Sets the player's seat ('' for none) and keeps the active count.
local function seat(p, m)
  if m == '' then
    uncount(p)
    redis.call('HSET', playerKey(p), 'm', '', 'as', '')
    return
  end
  if redis.call('HGET', playerKey(p), 'as') ~= text(slot) then
    uncount(p)
    redis.call('INCR', slotKey(slot))
    redis.call('PEXPIRE', slotKey(slot), 12 * slotMs)
    redis.call('HSET', playerKey(p), 'as', text(slot))
  end
  redis.call('HSET', playerKey(p), 'm', m)
end

local function countGame()
  local minute = math.floor(now / 60000)
  local k1 = prefix .. 's1:' .. text(minute)
  redis.call('HINCRBY', k1, 'g', 1)
  redis.call('PEXPIRE', k1, 11 * 60000)
  local k10 = prefix .. 's10:' .. text(math.floor(minute / 10))
  redis.call('HINCRBY', k10, 'g', 1)
  redis.call('PEXPIRE', k10, (12 * 60 + 20) * 60000)
end

-- A player counts once, in the minute of its latest search.
local function countPlayer(p)
  local minute = math.floor(now / 60000)
  local counted = tonumber(redis.call('HGET', claimKey(p), 'am'))
  if counted == minute then return end
  local k1 = prefix .. 's1:' .. text(minute)
  redis.call('HINCRBY', k1, 'p', 1)
  redis.call('PEXPIRE', k1, 11 * 60000)
  if counted and minute - counted < 10 then redis.call('HINCRBY', prefix .. 's1:' .. text(counted), 'p', -1) end
  local tens, countedTens = math.floor(minute / 10), counted and math.floor(counted / 10)
  if countedTens ~= tens then
    local k10 = prefix .. 's10:' .. text(tens)
    redis.call('HINCRBY', k10, 'p', 1)
    redis.call('PEXPIRE', k10, (12 * 60 + 20) * 60000)
    if countedTens and tens - countedTens < 72 then
      redis.call('HINCRBY', prefix .. 's10:' .. text(countedTens), 'p', -1)
    end
  end
  redis.call('HSET', claimKey(p), 'am', text(minute))
end

local function waitAlone(p, v)
  local m = table.remove(freshIds, 1)
  redis.call('HSET', matchKey(m), 'sv', p, 'cl', '', 'v', v, 'sr', '0', 'cr', '0', 'st', '0', 'x', '', 'f', '0')
  redis.call('PEXPIRE', matchKey(m), expireMs)
  redis.call('RPUSH', queueKey(v), m)
  redis.call('PEXPIRE', queueKey(v), 2 * expireMs)
  return m
end

-- The match the player still sits in ('' when it is to search anew), and its version.
local function mend(p, m)
  if not m or m == '' then return '' end
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl', 'v', 'st', 'f', 'hs', 'hc')
  if not match[1] or (match[1] ~= p and match[2] ~= p) then return '' end
  local isServer = match[1] == p
  local partner = isServer and match[2] or match[1]
  if match[4] ~= '0' then
    -- A game this player was shown is being played or is over: whatever it asks now is a new search.
    if (isServer and match[6] == '1') or (not isServer and match[7] == '1') then return '' end
    -- A partner who has seen it is setting the game up, silent or searching again: this one joins it.
    if (isServer and match[7] == '1') or (not isServer and match[6] == '1') then return m, match[3] end
    if partner ~= '' and not alive(partner, m) then
      redis.call('DEL', matchKey(m))
      return ''
    end
    return m, match[3]
  end
  if partner == '' then return m, match[3] end
  if not alive(partner, m) then
    redis.call('DEL', matchKey(m))
    return ''
  end
  if now - (tonumber(match[5]) or now) >= formingMs then
    -- Nobody set it up in time (a Ready was lost): both search again and may well be paired anew.
    redis.call('DEL', matchKey(m))
    seat(partner, '')
    return ''
  end
  return m, match[3]
end

-- Joins the longest-waiting live match of the version; else stays in `own` or opens a match.
local function pair(p, v, own)
  local q = queueKey(v)
  while true do
    local candidate = redis.call('LINDEX', q, 0)
    if not candidate or candidate == own then break end
    redis.call('LPOP', q)
    local match = redis.call('HMGET', matchKey(candidate), 'sv', 'cl', 'st')
    if match[1] then
      if match[2] == '' and match[3] == '0' and match[1] ~= p and alive(match[1], candidate) then
        redis.call('HSET', matchKey(candidate), 'cl', p, 'f', text(now))
        if own ~= '' then redis.call('DEL', matchKey(own)) end
        return candidate
      end
      if not alive(match[1], candidate) and not alive(match[2], candidate) then
        redis.call('DEL', matchKey(candidate))
      end
    end
  end
  if own ~= '' then return own end
  return waitAlone(p, v)
end

local function leaveMatch(p, m)
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl', 'v', 'st')
  if not match[1] or (match[1] ~= p and match[2] ~= p) then return end
  redis.call('DEL', matchKey(m))
  local partner = match[1] == p and match[2] or match[1]
  if not alive(partner, m) then return end
  -- A started game's partner is busy playing: its search is over. A forming match's partner searches on.
  if match[4] == '0' then
    local other = pair(partner, match[3], '')
    seat(partner, other)
    redis.call('PEXPIRE', matchKey(other), expireMs)
  else
    seat(partner, '')
  end
end

local function touch(p, m)
  seat(p, m)
  redis.call('HSET', playerKey(p), 't', text(now))
  redis.call('PEXPIRE', playerKey(p), expireMs)
  redis.call('PEXPIRE', claimKey(p), claimMs)
  if m ~= '' then redis.call('PEXPIRE', matchKey(m), expireMs) end
end

local function render(m, claimed)
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl', 'v', 'sr', 'cr', 'st', 'x')
  if match[6] ~= '0' then redis.call('HSET', matchKey(m), match[1] == id and 'hs' or 'hc', '1') end
  local function seen(p)
    if p == '' then return '' end
    if p == id then return text(now) end
    return redis.call('HGET', playerKey(p), 't') or ''
  end
  return {'ok', claimed, m, match[1], seen(match[1]), match[2], seen(match[2]), match[3], match[4], match[5],
          match[6], match[7]}
end

if op == 'status' then
  local slots = {}
  for i = 0, 9 do slots[#slots + 1] = slotKey(slot - i) end
  local active = 0
  for _, n in ipairs(redis.call('MGET', unpack(slots))) do active = active + (tonumber(n) or 0) end
  local sums = {0, 0, 0, 0}
  local minute = math.floor(now / 60000)
  for i = 0, 9 do
    local c = redis.call('HMGET', prefix .. 's1:' .. text(minute - i), 'p', 'g')
    sums[1] = sums[1] + (tonumber(c[1]) or 0)
    sums[2] = sums[2] + (tonumber(c[2]) or 0)
  end
  local tens = math.floor(minute / 10)
  for i = 0, 71 do
    local c = redis.call('HMGET', prefix .. 's10:' .. text(tens - i), 'p', 'g')
    sums[3] = sums[3] + (tonumber(c[1]) or 0)
    sums[4] = sums[4] + (tonumber(c[2]) or 0)
  end
  return {'status', text(math.max(0, active)), text(sums[1]), text(sums[2]), text(sums[3]), text(sums[4])}
end

local claim = redis.call('HGET', claimKey(id), 's')
if claim and claim ~= given then return {'forbidden'} end
local seated = redis.call('HGET', playerKey(id), 'm') or ''

if op == 'checkin' then
  local claimed = '0'
  if not claim then
    redis.call('HSET', claimKey(id), 's', newDigest)
    claimed = '1'
  end
  countPlayer(id)
  local m, matchVersion = mend(id, seated)
  if m ~= '' and matchVersion ~= version then
    leaveMatch(id, m)
    m = ''
  end
  if m == '' then
    m = pair(id, version, '')
  elseif redis.call('HGET', matchKey(m), 'cl') == '' then
    m = pair(id, version, m)
  end
  touch(id, m)
  local reply = render(m, claimed)
  -- A player waiting alone keeps its queue alive.
  if reply[6] == '' then redis.call('PEXPIRE', queueKey(version), 2 * expireMs) end
  return reply
end

if op == 'ready' then
  if not claim then return {'unknown'} end
  local m = mend(id, seated)
  touch(id, m)
  if m == '' then return {'unknown'} end
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl')
  if match[1] ~= '' and match[2] ~= '' then
    redis.call('HSET', matchKey(m), match[1] == id and 'sr' or 'cr', '1')
    local state = redis.call('HMGET', matchKey(m), 'sr', 'cr', 'st')
    if state[1] == '1' and state[2] == '1' and state[3] == '0' then
      redis.call('HSET', matchKey(m), 'st', '1', 'x', newMatchSecret)
      countGame()
    end
  end
  return render(m, '0')
end

if op == 'leave' then
  if not claim then return {'ok'} end
  if seated ~= '' then leaveMatch(id, seated) end
  touch(id, '')
  return {'ok'}
end

return redis.error_reply('unknown operation')
