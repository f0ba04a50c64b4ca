-- Every match-store operation, run atomically by Redis. Times are Redis's own, in milliseconds.
-- Keys: p:<id> player {s secret digest, m match id, t last seen}; m:<id> match {sv, cl, v, sr, cr, st, x};
-- q:<version> match ids with a free client seat; active zset of seated players by last seen;
-- s1:<minute> and s10:<ten minutes> activity counters {p searches, g games}.
local prefix, expireMs, op = ARGV[1], tonumber(ARGV[2]), ARGV[3]
local id, given, newDigest = ARGV[4], ARGV[5], ARGV[6]
local freshIds = {ARGV[7], ARGV[8]}
local version, newMatchSecret = ARGV[9], ARGV[10]
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
local activeKey = prefix .. 'active'

local function text(n) return string.format('%d', n) end
local function playerKey(p) return prefix .. 'p:' .. p end
local function matchKey(m) return prefix .. 'm:' .. m end
local function queueKey(v) return prefix .. 'q:' .. v end

local function alive(p, m)
  if not p or p == '' then return false end
  local rec = redis.call('HMGET', playerKey(p), 'm', 't')
  if not rec[1] or rec[1] ~= m then return false end
  return now - tonumber(rec[2]) < expireMs
end

local function count(field)
  local minute = math.floor(now / 60000)
  local k1 = prefix .. 's1:' .. text(minute)
  redis.call('HINCRBY', k1, field, 1)
  redis.call('PEXPIRE', k1, 11 * 60000)
  local k10 = prefix .. 's10:' .. text(math.floor(minute / 10))
  redis.call('HINCRBY', k10, field, 1)
  redis.call('PEXPIRE', k10, (12 * 60 + 20) * 60000)
end

local function waitAlone(p, v)
  local m = table.remove(freshIds, 1)
  redis.call('HSET', matchKey(m), 'sv', p, 'cl', '', 'v', v, 'sr', '0', 'cr', '0', 'st', '0', 'x', '')
  redis.call('PEXPIRE', matchKey(m), expireMs)
  redis.call('RPUSH', queueKey(v), m)
  redis.call('PEXPIRE', queueKey(v), 2 * expireMs)
  return m
end

-- The match the player sits in once a silent partner is let go ('' for none), and its version.
local function mend(p, m)
  if not m or m == '' then return '' end
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl', 'v')
  if not match[1] or (match[1] ~= p and match[2] ~= p) then return '' end
  local partner = match[1] == p and match[2] or match[1]
  if partner == '' or alive(partner, m) then return m, match[3] end
  redis.call('DEL', matchKey(m))
  return waitAlone(p, match[3]), match[3]
end

local function leaveMatch(p, m)
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl', 'v', 'st')
  if not match[1] or (match[1] ~= p and match[2] ~= p) then return end
  redis.call('DEL', matchKey(m))
  local partner = match[1] == p and match[2] or match[1]
  if not alive(partner, m) then return end
  if match[4] == '0' then
    redis.call('HSET', playerKey(partner), 'm', waitAlone(partner, match[3]))
  else
    redis.call('HSET', playerKey(partner), 'm', '')
    redis.call('ZREM', activeKey, partner)
  end
end

local function pair(p, v)
  local q = queueKey(v)
  while true do
    local candidate = redis.call('LPOP', q)
    if not candidate then break end
    local match = redis.call('HMGET', matchKey(candidate), 'sv', 'cl')
    if match[1] then
      if match[2] == '' and match[1] ~= p and alive(match[1], candidate) then
        redis.call('HSET', matchKey(candidate), 'cl', p)
        return candidate
      end
      if not alive(match[1], candidate) and not alive(match[2], candidate) then
        redis.call('DEL', matchKey(candidate))
      end
    end
  end
  return waitAlone(p, v)
end

local function touch(p, m)
  redis.call('HSET', playerKey(p), 'm', m, 't', text(now))
  redis.call('PEXPIRE', playerKey(p), expireMs)
  if m ~= '' then
    redis.call('ZADD', activeKey, now, p)
    redis.call('PEXPIRE', matchKey(m), expireMs)
  else
    redis.call('ZREM', activeKey, p)
  end
end

local function render(m, claimed)
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl', 'v', 'sr', 'cr', 'st', 'x')
  local function seen(p)
    if p == '' then return '' end
    if p == id then return text(now) end
    return redis.call('HGET', playerKey(p), 't') or ''
  end
  return {'ok', claimed, m, match[1], seen(match[1]), match[2], seen(match[2]), match[3], match[4], match[5],
          match[6], match[7]}
end

if op == 'status' then
  redis.call('ZREMRANGEBYSCORE', activeKey, '-inf', now - expireMs)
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
  return {'status', text(redis.call('ZCARD', activeKey)), text(sums[1]), text(sums[2]), text(sums[3]),
          text(sums[4])}
end

local rec = redis.call('HMGET', playerKey(id), 's', 'm', 't')
local known = rec[1] and now - tonumber(rec[3]) < expireMs
if known and rec[1] ~= given then return {'forbidden'} end

if op == 'checkin' then
  local claimed, m = '0', ''
  if known then
    m = rec[2]
  else
    redis.call('DEL', playerKey(id))
    redis.call('HSET', playerKey(id), 's', newDigest, 'm', '', 't', text(now))
    claimed = '1'
    count('p')
  end
  local matchVersion
  m, matchVersion = mend(id, m)
  if m ~= '' and matchVersion ~= version then
    leaveMatch(id, m)
    m = ''
  end
  if m == '' then m = pair(id, version) end
  touch(id, m)
  local reply = render(m, claimed)
  -- A player waiting alone keeps its queue alive.
  if reply[6] == '' then redis.call('PEXPIRE', queueKey(version), 2 * expireMs) end
  return reply
end

if op == 'ready' then
  if not known then return {'unknown'} end
  local m = mend(id, rec[2])
  touch(id, m)
  if m == '' then return {'unknown'} end
  local match = redis.call('HMGET', matchKey(m), 'sv', 'cl')
  if match[1] ~= '' and match[2] ~= '' then
    redis.call('HSET', matchKey(m), match[1] == id and 'sr' or 'cr', '1')
    local state = redis.call('HMGET', matchKey(m), 'sr', 'cr', 'st')
    if state[1] == '1' and state[2] == '1' and state[3] == '0' then
      redis.call('HSET', matchKey(m), 'st', '1', 'x', newMatchSecret)
      count('g')
    end
  end
  return render(m, '0')
end

if op == 'leave' then
  if not known then return {'ok'} end
  if rec[2] ~= '' then leaveMatch(id, rec[2]) end
  touch(id, '')
  return {'ok'}
end

return redis.error_reply('unknown operation')
