-- What the ERP's server does below the library's SQL for titles payable, as PL/pgSQL triggers (the
-- same rules as the embedded database's native scripts).

-- The instalments of a working-capital contract: the database gives each instalment its key and
-- the title payable that collects it (made before the instalment is stored, so that a key of the
-- instalment to its title always finds it), keeps the title's value and due date with the
-- instalment's, and drops an open title with its instalment. The title: supplier, document prefix
-- and, when set, commitment and cost object of the contract's type; the contract's company (also
-- as the local company) and currency; issued on the contract's date; due on the instalment's date;
-- value = the amortisation, interest = the instalment's interest; species "DUP" (else "TIT", else
-- the first); origin "T"; number = prefix, the contract key, "-", the instalment number. A type
-- without a title supplier gives no title.
CREATE OR REPLACE FUNCTION kolva_fin.__contrato_parcelas_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  NEW.id_contrato_parcelas := coalesce(NEW.id_contrato_parcelas, nextval('kolva_fin.sq_contrato_parcelas'));
  IF NEW.sequencial_titulo_pagar IS NULL
     AND EXISTS (SELECT 1 FROM kolva_fin.contrato c JOIN kolva_fin.tipo_contrato t ON t.id_tipo_contrato = c.id_tipo_contrato
                  WHERE c.id_contrato = NEW.id_contrato AND t.codigo_fornecedor_tit IS NOT NULL) THEN
    NEW.sequencial_titulo_pagar := nextval('kolva_fin.sq_titulo_pagar');
  END IF;
  IF NEW.sequencial_titulo_pagar IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM kolva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar) THEN
    INSERT INTO kolva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
           sequencial_especie_titulo, numero_titulo, numero_titulo_banco, origem, codigo_empenho, codigo_objeto_custo, codigo_indice,
           data_emissao, data_vencimento_original, data_vencimento, valor, valor_juros, valor_pago, abatimento, despesas, multa,
           juros_multa, mora_diaria, juros_mora, desconto, desconto_diario, taxa_boleto, valor_carteira, valor_documento,
           valor_fechamento_cambio, situacao_aprovacao, pedido_cheque, usuario_criacao, codigo_usuario, data_criacao, id_contrato)
    SELECT NEW.sequencial_titulo_pagar, c.codigo_empresa, c.codigo_empresa, t.codigo_fornecedor_tit,
           (SELECT e.sequencial_especie_titulo FROM kolva_fin.especie_titulo e
             ORDER BY CASE e.codigo_especie WHEN 'DUP' THEN 0 WHEN 'TIT' THEN 1 ELSE 2 END, e.sequencial_especie_titulo LIMIT 1),
           coalesce(t.prefixo_documento_tit, '') || CAST(c.id_contrato AS text) || '-' || CAST(trunc(CAST(NEW.numero_parcela AS numeric)) AS text),
           '.', 'T', t.codigo_empenho_tit, t.codigo_objeto_custo_tit, c.codigo_indice,
           c.data, NEW.data_vencimento, NEW.data_vencimento, coalesce(round(NEW.valor_amortizacao, 2), 0),
           coalesce(round(NEW.valor_juros, 2), 0), 0, 0, 0, 0,
           0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 0, kolva_fin.__usuario(),
           CAST(coalesce(nullif(current_setting('kolva.uid', true), ''), '0') AS numeric), kolva_fin.__agora(), c.id_contrato
      FROM kolva_fin.contrato c JOIN kolva_fin.tipo_contrato t ON t.id_tipo_contrato = c.id_tipo_contrato
     WHERE c.id_contrato = NEW.id_contrato;
    INSERT INTO kolva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho, codigo_objeto_custo, valor, origem)
    SELECT nextval('kolva_fin.sq_custo_titulo_pagar'), x.sequencial_titulo_pagar, x.codigo_empenho, x.codigo_objeto_custo, x.valor, 'A'
      FROM kolva_fin.titulo_pagar x
     WHERE x.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar AND x.codigo_empenho IS NOT NULL AND x.origem = 'T'
       AND NOT EXISTS (SELECT 1 FROM kolva_fin.custo_titulo_pagar k WHERE k.sequencial_titulo_pagar = x.sequencial_titulo_pagar);
  END IF;
  RETURN NEW;
END $$;

-- A changed amortisation, interest or due date reaches the open title (and its one cost line).
CREATE OR REPLACE FUNCTION kolva_fin.__contrato_parcelas_depois() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' THEN
    IF NEW.sequencial_titulo_pagar IS NOT NULL THEN
      UPDATE kolva_fin.titulo_pagar
         SET valor = coalesce(round(NEW.valor_amortizacao, 2), 0), valor_juros = coalesce(round(NEW.valor_juros, 2), 0),
             data_vencimento = coalesce(NEW.data_vencimento, data_vencimento)
       WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar AND data_baixa IS NULL
         AND (valor IS DISTINCT FROM coalesce(round(NEW.valor_amortizacao, 2), 0)
              OR valor_juros IS DISTINCT FROM coalesce(round(NEW.valor_juros, 2), 0)
              OR data_vencimento IS DISTINCT FROM coalesce(NEW.data_vencimento, data_vencimento));
      UPDATE kolva_fin.custo_titulo_pagar SET valor = coalesce(round(NEW.valor_amortizacao, 2), 0)
       WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar
         AND (SELECT count(*) FROM kolva_fin.custo_titulo_pagar k WHERE k.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar) = 1
         AND EXISTS (SELECT 1 FROM kolva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar AND x.data_baixa IS NULL);
    END IF;
    RETURN NULL;
  END IF;
  -- a deleted instalment takes its open title with it (a settled title stays)
  IF OLD.sequencial_titulo_pagar IS NOT NULL THEN
    DELETE FROM kolva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar
       AND EXISTS (SELECT 1 FROM kolva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = OLD.sequencial_titulo_pagar AND x.data_baixa IS NULL);
    DELETE FROM kolva_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar
       AND EXISTS (SELECT 1 FROM kolva_fin.titulo_pagar x WHERE x.sequencial_titulo_pagar = OLD.sequencial_titulo_pagar AND x.data_baixa IS NULL);
    DELETE FROM kolva_fin.titulo_pagar WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar AND data_baixa IS NULL
       AND NOT EXISTS (SELECT 1 FROM kolva_fin.pagamento_titulo g WHERE g.sequencial_titulo_pagar = OLD.sequencial_titulo_pagar);
  END IF;
  RETURN NULL;
END $$;

-- Occurrences that change their title (catalogue ATUALIZA_TITULO = 1): the database applies the
-- change when the occurrence is recorded and takes it back when the occurrence is deleted. What was
-- there before is kept in VALOR_ANTERIOR.
--   CAMPO_MODIFICACAO "V": the due date := the complement, a date "DD/MM/YYYY" or "DDMMYYYY";
--   "U": the title number := the complement; "R": the bank's title number := the complement;
--   "A": the rebate grows by the complement, an amount with a decimal comma ("1.250,50").
-- A complement that is no valid date or amount changes nothing.
CREATE OR REPLACE FUNCTION kolva_fin.__historico_ocorrencia_antes() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  campo text;
  d text := replace(trim(NEW.complemento), '/', '');
  a text := replace(replace(trim(NEW.complemento), '.', ''), ',', '.');
  vencimento timestamp;
BEGIN
  SELECT o.campo_modificacao INTO campo FROM kolva_fin.ocorrencia_pagar o
   WHERE o.id_ocorrencia_pagar = NEW.id_ocorrencia_pagar AND o.atualiza_titulo = 1;
  IF NOT FOUND THEN RETURN NEW; END IF;
  SELECT CASE campo WHEN 'V' THEN to_char(t.data_vencimento, 'YYYY-MM-DD HH24:MI:SS') WHEN 'U' THEN t.numero_titulo
                    WHEN 'R' THEN t.numero_titulo_banco WHEN 'A' THEN CAST(coalesce(t.abatimento, 0) AS text) END
    INTO NEW.valor_anterior
    FROM kolva_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar;
  IF campo = 'V' AND d ~ '^[0-9]{8}$' THEN
    BEGIN
      vencimento := make_date(CAST(substr(d, 5, 4) AS int), CAST(substr(d, 3, 2) AS int), CAST(substr(d, 1, 2) AS int));
      UPDATE kolva_fin.titulo_pagar SET data_vencimento = vencimento WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar;
    EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
      NULL;   -- no valid date: nothing changes
    END;
  ELSIF campo IN ('U', 'R') AND trim(coalesce(NEW.complemento, '')) <> '' THEN
    IF campo = 'U' THEN
      UPDATE kolva_fin.titulo_pagar SET numero_titulo = trim(NEW.complemento) WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar;
    ELSE
      UPDATE kolva_fin.titulo_pagar SET numero_titulo_banco = trim(NEW.complemento) WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar;
    END IF;
  ELSIF campo = 'A' AND a ~ '^([0-9]+\.?[0-9]*|\.[0-9]+)$' THEN
    UPDATE kolva_fin.titulo_pagar SET abatimento = round(coalesce(abatimento, 0) + CAST(a AS numeric), 2)
     WHERE sequencial_titulo_pagar = NEW.sequencial_titulo_pagar;
  END IF;
  RETURN NEW;
END $$;

CREATE OR REPLACE FUNCTION kolva_fin.__historico_ocorrencia_depois() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE campo text;
BEGIN
  IF OLD.valor_anterior IS NULL THEN RETURN NULL; END IF;
  SELECT o.campo_modificacao INTO campo FROM kolva_fin.ocorrencia_pagar o
   WHERE o.id_ocorrencia_pagar = OLD.id_ocorrencia_pagar AND o.atualiza_titulo = 1;
  IF NOT FOUND THEN RETURN NULL; END IF;
  UPDATE kolva_fin.titulo_pagar
     SET data_vencimento = CASE campo WHEN 'V' THEN CAST(OLD.valor_anterior AS timestamp) ELSE data_vencimento END,
         numero_titulo = CASE campo WHEN 'U' THEN OLD.valor_anterior ELSE numero_titulo END,
         numero_titulo_banco = CASE campo WHEN 'R' THEN OLD.valor_anterior ELSE numero_titulo_banco END,
         abatimento = CASE campo WHEN 'A' THEN CAST(OLD.valor_anterior AS numeric) ELSE abatimento END
   WHERE sequencial_titulo_pagar = OLD.sequencial_titulo_pagar;
  RETURN NULL;
END $$;

-- When each rule runs.
CREATE OR REPLACE TRIGGER trg_contrato_parcelas_bi BEFORE INSERT ON kolva_fin.contrato_parcelas
  FOR EACH ROW EXECUTE FUNCTION kolva_fin.__contrato_parcelas_antes();
CREATE OR REPLACE TRIGGER trg_contrato_parcelas_aud AFTER DELETE OR UPDATE OF valor_amortizacao, valor_juros, data_vencimento
  ON kolva_fin.contrato_parcelas FOR EACH ROW EXECUTE FUNCTION kolva_fin.__contrato_parcelas_depois();
CREATE OR REPLACE TRIGGER trg_historico_ocorrencia_bi BEFORE INSERT ON kolva_fin.historico_ocorrencia
  FOR EACH ROW EXECUTE FUNCTION kolva_fin.__historico_ocorrencia_antes();
CREATE OR REPLACE TRIGGER trg_historico_ocorrencia_ad AFTER DELETE ON kolva_fin.historico_ocorrencia
  FOR EACH ROW EXECUTE FUNCTION kolva_fin.__historico_ocorrencia_depois();
