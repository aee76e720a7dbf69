-- What the ERP's server does below the library's SQL for titles receivable, as PL/pgSQL triggers
-- (the same rules as the embedded database's native scripts). The session user is the setting
-- kolva.username; the clock is the server's.

CREATE OR REPLACE FUNCTION kolva_fin.__agora() RETURNS timestamp
LANGUAGE sql STABLE AS $$ SELECT CAST(statement_timestamp() AS timestamp(0)) $$;
CREATE OR REPLACE FUNCTION kolva_fin.__usuario() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT coalesce(nullif(current_setting('kolva.username', true), ''), current_user) $$;

-- Every receipt row of a title, whatever its source: bank or cash, invoice (direct kinds, the
-- settlement of converted titles, cancellations) and pre-dated cheques.
CREATE OR REPLACE VIEW kolva_fin.__recebimentos AS
  SELECT sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto, valor_liquido, data FROM kolva_fin.recebimento_titulo
  UNION ALL
  SELECT sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto, valor_liquido, data FROM kolva_fin.recebimento_fatura
  UNION ALL
  SELECT sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto, valor_liquido, data FROM kolva_fin.recebimento_titulo_cheque;

-- The settlement of a title follows its receipt rows: VALOR_RECEBIDO is the sum of their gross
-- amounts; the title is settled (DATA_BAIXA the day of its latest receipt, CODIGO_TIPO_BAIXA that
-- receipt's kind, USUARIO_BAIXA the session user) once they cover its amount less the abatement, or
-- when a receipt of no amount at all closes it (an integral return). Without receipt rows it is open
-- again.
CREATE OR REPLACE FUNCTION kolva_fin.__baixa_receber(p_titulo numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  quantos bigint;
  recebido numeric;
  ultimo timestamp;
  vazios bigint;
  tipo numeric;
BEGIN
  IF p_titulo IS NULL THEN RETURN; END IF;
  SELECT count(*), round(coalesce(sum(r.valor_bruto), 0), 2), date_trunc('day', max(r.data)),
         count(*) FILTER (WHERE coalesce(r.valor_bruto, 0) = 0 AND coalesce(r.valor_liquido, 0) = 0)
    INTO quantos, recebido, ultimo, vazios
    FROM kolva_fin.__recebimentos r WHERE r.sequencial_titulo_receber = p_titulo;
  SELECT r.codigo_tipo_baixa INTO tipo FROM kolva_fin.__recebimentos r
   WHERE r.sequencial_titulo_receber = p_titulo ORDER BY r.data DESC NULLS LAST LIMIT 1;
  UPDATE kolva_fin.titulo_receber t
     SET valor_recebido = recebido,
         data_baixa = CASE WHEN quantos > 0 AND (coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - recebido <= 0.005 OR vazios > 0)
                           THEN ultimo END,
         codigo_tipo_baixa = CASE WHEN quantos > 0 AND (coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - recebido <= 0.005 OR vazios > 0)
                                  THEN tipo END,
         usuario_baixa = CASE WHEN quantos > 0 AND (coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - recebido <= 0.005 OR vazios > 0)
                              THEN kolva_fin.__usuario() END
   WHERE t.sequencial_titulo_receber = p_titulo;
END $$;

-- Before a receipt row is stored: its creation date and user.
CREATE OR REPLACE FUNCTION kolva_fin.__recebimento_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.data_criacao IS NULL THEN
    NEW.data_criacao := kolva_fin.__agora();
    NEW.usuario := coalesce(NEW.usuario, kolva_fin.__usuario());
  END IF;
  RETURN NEW;
END $$;

-- After a receipt row changed: the settlement of its titles; every receipt deleted (a
-- cancellation) leaves a row in the settlement cancellation history.
CREATE OR REPLACE FUNCTION kolva_fin.__recebimento_depois() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    INSERT INTO kolva_fin.historico_cancelamento_liquida (id_historico_cancelamento, tipo, id_documento, data_cancelamento,
                                                          data_liquidacao, usuario, valor)
    VALUES (nextval('kolva_fin.sq_historico_cancelamento_liq'), 'R', OLD.sequencial_titulo_receber, kolva_fin.__agora(), OLD.data,
            kolva_fin.__usuario(), OLD.valor_liquido);
  END IF;
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    PERFORM kolva_fin.__baixa_receber(OLD.sequencial_titulo_receber);
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND (TG_OP = 'INSERT' OR NEW.sequencial_titulo_receber IS DISTINCT FROM OLD.sequencial_titulo_receber) THEN
    PERFORM kolva_fin.__baixa_receber(NEW.sequencial_titulo_receber);
  END IF;
  RETURN NULL;
END $$;

-- The values a row gets when its insert names none: pairs of a column and its value, "agora" (the
-- server's clock), "usuario" (the session user), "seq:<sequence>" (its next value) or
-- "coluna:<column>" (the row's own value of that column).
CREATE OR REPLACE FUNCTION kolva.__padroes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  linha jsonb := to_jsonb(NEW);
  valor text;
  k integer := 0;
BEGIN
  WHILE k + 1 < TG_NARGS LOOP
    IF linha ->> TG_ARGV[k] IS NULL THEN
      valor := TG_ARGV[k + 1];
      linha := linha || jsonb_build_object(TG_ARGV[k],
                 CASE WHEN valor = 'agora' THEN to_jsonb(kolva_fin.__agora())
                      WHEN valor = 'usuario' THEN to_jsonb(kolva_fin.__usuario())
                      WHEN valor LIKE 'seq:%' THEN to_jsonb(nextval(substr(valor, 5)))
                      WHEN valor LIKE 'coluna:%' THEN linha -> substr(valor, 8) END);
    END IF;
    k := k + 2;
  END LOOP;
  NEW := jsonb_populate_record(NEW, linha);
  RETURN NEW;
END $$;

-- A cancelled cheque receipt takes its links to the cheques with it (before it goes: the links
-- refer to it).
CREATE OR REPLACE FUNCTION kolva_fin.__recebimento_cheque_links() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM kolva_fin.link_recebimento_cheque WHERE id_recebimento_titulo_cheque = OLD.id_recebimento_titulo_cheque;
  RETURN OLD;
END $$;

-- A conversion settles each origin title by a receipt of the conversion kind (the first settlement
-- kind of TIPO "V" offered to receivables) for its open amount, dated as the conversion. Undoing
-- the conversion (deleting its items) takes those receipts back, so the origin titles are open
-- again, and deletes the new titles of the conversion that have no receipt of their own.
CREATE OR REPLACE FUNCTION kolva_fin.__item_conversao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    IF NEW.sequencial_titulo_origem IS NOT NULL THEN
      INSERT INTO kolva_fin.recebimento_fatura (sequencial_recebimento_fatura, sequencial_titulo_receber, codigo_tipo_baixa,
                                                valor_bruto, valor_liquido, acrescimo1, acrescimo2, desconto1, desconto2, data)
      SELECT nextval('kolva_fin.sq_recebimento_fatura'), t.sequencial_titulo_receber,
             (SELECT min(b.codigo_tipo_baixa) FROM kolva_fin.tipo_baixa b WHERE b.tipo = 'V' AND b.receber = 1),
             round(coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - coalesce(t.valor_recebido, 0), 2),
             round(coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - coalesce(t.valor_recebido, 0), 2), 0, 0, 0, 0,
             coalesce((SELECT c.data FROM kolva_fin.conversao_titulo_receber c WHERE c.sequencial_conversao = NEW.sequencial_conversao),
                      date_trunc('day', kolva_fin.__agora()))
        FROM kolva_fin.titulo_receber t
       WHERE t.sequencial_titulo_receber = NEW.sequencial_titulo_origem AND t.data_baixa IS NULL;
    END IF;
    RETURN NULL;
  END IF;
  IF OLD.sequencial_titulo_origem IS NOT NULL THEN
    DELETE FROM kolva_fin.recebimento_fatura
     WHERE sequencial_titulo_receber = OLD.sequencial_titulo_origem
       AND codigo_tipo_baixa IN (SELECT b.codigo_tipo_baixa FROM kolva_fin.tipo_baixa b WHERE b.tipo = 'V');
  END IF;
  IF OLD.sequencial_titulo_destino IS NOT NULL THEN
    DELETE FROM kolva_fin.titulo_receber
     WHERE sequencial_titulo_receber = OLD.sequencial_titulo_destino
       AND NOT EXISTS (SELECT 1 FROM kolva_fin.__recebimentos r WHERE r.sequencial_titulo_receber = OLD.sequencial_titulo_destino);
  END IF;
  RETURN NULL;
END $$;

-- When each rule runs. The same triggers on the three tables of receipts; the invoice receipt's key
-- (the insert of a receipt names none, the database gives it one); the creation date and user of a
-- title and of an instruction, and a title's first due date; the key of a homologation row.
DO $$
DECLARE t record;
BEGIN
  FOR t IN SELECT * FROM (VALUES ('recebimento_titulo', 'recebimento_titulo'), ('recebimento_fatura', 'recebimento_fatura'),
                                 ('recebimento_cheque', 'recebimento_titulo_cheque')) AS x(nome, tabela)
  LOOP
    EXECUTE format('CREATE OR REPLACE TRIGGER %I BEFORE INSERT ON kolva_fin.%I FOR EACH ROW EXECUTE FUNCTION kolva_fin.__recebimento_antes()',
                   t.nome || '_bi', t.tabela);
    EXECUTE format('CREATE OR REPLACE TRIGGER %I AFTER INSERT OR DELETE OR UPDATE OF sequencial_titulo_receber, valor_bruto, valor_liquido, data, '
                   'codigo_tipo_baixa ON kolva_fin.%I FOR EACH ROW EXECUTE FUNCTION kolva_fin.__recebimento_depois()', t.nome || '_aiud', t.tabela);
  END LOOP;
END $$;
CREATE OR REPLACE TRIGGER recebimento_fatura_bi_chave BEFORE INSERT ON kolva_fin.recebimento_fatura
  FOR EACH ROW EXECUTE FUNCTION kolva.__padroes('sequencial_recebimento_fatura', 'seq:kolva_fin.sq_recebimento_fatura');
CREATE OR REPLACE TRIGGER recebimento_cheque_bd_links BEFORE DELETE ON kolva_fin.recebimento_titulo_cheque
  FOR EACH ROW EXECUTE FUNCTION kolva_fin.__recebimento_cheque_links();
CREATE OR REPLACE TRIGGER item_conversao_receber_aid AFTER INSERT OR DELETE ON kolva_fin.item_conversao_receber
  FOR EACH ROW EXECUTE FUNCTION kolva_fin.__item_conversao();
CREATE OR REPLACE TRIGGER titulo_receber_bi BEFORE INSERT ON kolva_fin.titulo_receber
  FOR EACH ROW EXECUTE FUNCTION kolva.__padroes('data_criacao', 'agora', 'usuario_criacao', 'usuario',
                                                'data_vencimento_original', 'coluna:data_vencimento');
CREATE OR REPLACE TRIGGER homologacao_boleto_bi BEFORE INSERT ON kolva_fin.homologacao_boleto
  FOR EACH ROW EXECUTE FUNCTION kolva.__padroes('id_homologacao_boleto', 'seq:kolva_fin.sq_homologacao_boleto');
CREATE OR REPLACE TRIGGER instrucao_titulo_bi BEFORE INSERT ON kolva_fin.instrucao_titulo
  FOR EACH ROW EXECUTE FUNCTION kolva.__padroes('data_criacao', 'agora', 'usuario_criacao', 'usuario');
